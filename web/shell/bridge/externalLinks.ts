import { API_HOSTS, BACKEND_HOST, MAKER_SITE } from "../deployment";
import { invoke } from "./native";
import { isDesktop } from "./platform";

const SIGN_IN_PATH = "/auth/v1/authorize";
const SIGN_IN_HOSTS: readonly string[] = [BACKEND_HOST, ...API_HOSTS];

// Only secure links to the maker's site, and the sign-in page of the backend and its API
// hosts, leave the program.
function isPermittedExternalUrl(url: URL): boolean {
  if (url.protocol !== "https:" || url.username !== "" || url.password !== "") return false;
  if (url.port !== "" && url.port !== "443") return false;
  if (url.hostname === MAKER_SITE || url.hostname === `www.${MAKER_SITE}`) return true;
  return SIGN_IN_HOSTS.includes(url.hostname) && url.pathname === SIGN_IN_PATH;
}

// Opens a permitted link in the user's browser. A text that is not a URL rejects with the
// parser's error.
export async function openExternal(text: string): Promise<void> {
  const url = new URL(text);
  if (!isPermittedExternalUrl(url)) throw new Error("This external URL is not permitted.");
  // The URL is handed on exactly as it was checked.
  if (isDesktop) return invoke("open_external", { url: url.href });
  window.open(url.href, "_blank", "noopener,noreferrer");
}
