// Which picture links a chat bubble may load: secure links to the maker's API hosts or to a
// host of the hosted backend's platform, and links to the backend this client talks to now
// (which may be a local one), each after moving it to the endpoint reachable now.
import { API_HOSTS, BACKEND_PLATFORM_DOMAIN } from "../shell/deployment";

export interface LinkEndpoints {
  reachableUrl(url: string): string;
  /** The endpoint in use; throws when none is configured. */
  base(): string;
}

function isTrustedHost(host: string): boolean {
  return (
    (API_HOSTS as readonly string[]).includes(host) ||
    host === BACKEND_PLATFORM_DOMAIN ||
    host.endsWith(`.${BACKEND_PLATFORM_DOMAIN}`)
  );
}

function currentEndpoint(endpoints: LinkEndpoints): string | null {
  try {
    return endpoints.base();
  } catch {
    return null;
  }
}

/** The link to show, rewritten to the reachable endpoint, or null when it may not be shown. */
export function chatImageSource(link: unknown, endpoints: LinkEndpoints): string | null {
  if (typeof link !== "string" || link === "") return null;
  let url: URL;
  try {
    url = new URL(endpoints.reachableUrl(link));
  } catch {
    return null;
  }
  if (url.username !== "" || url.password !== "") return null;
  if (url.protocol === "https:" && isTrustedHost(url.hostname)) return url.href;
  return url.origin === currentEndpoint(endpoints) ? url.href : null;
}
