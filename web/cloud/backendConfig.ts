// Where the hosted backend lives and how the client picks an endpoint of it. The values are
// read at start, never compiled in: inside the desktop shell from the native configuration
// (its environment or its backend.json), in the browser preview from the build's environment.
import { invoke } from "../shell/bridge/native";
import { isDesktop } from "../shell/bridge/platform";
import { APP_VERSION } from "./appVersion";

export interface BackendConfig {
  /** The project's origin: https, or loopback http for the local backend. */
  url: string;
  /** The public client key, sent with every request. */
  anonKey: string;
  /** Comma-separated origins used instead of `url` in mainland China. */
  chinaUrl: string;
}

/** No backend configured: every request fails with "server". */
export const BACKEND_CONFIG: BackendConfig = { url: "", anonKey: "", chinaUrl: "" };

export const CLIENT_VERSION = `desktop-${APP_VERSION}`;

export const ENDPOINT_FAILURE_MS = 300_000;
export const ENDPOINT_PROBE_TIMEOUT_MS = 5_000;
export const SCHEDULER_INTERVAL_MS = 60_000;
export const ACTIVITY_WINDOW_MS = 300_000;
export const AUTO_SYNC_MIN_GAP_MS = 5_000;
export const REQUEST_TIMEOUT_MS = 20_000;

export const MAINLAND_TIME_ZONES = [
  "Asia/Shanghai",
  "Asia/Chongqing",
  "Asia/Chungking",
  "Asia/Harbin",
  "Asia/Urumqi",
  "Asia/Kashgar",
  "PRC",
];

export const PREFERENCE_COLUMNS = "payload,category_metadata,updated_at";

const MAINLAND_LANGUAGE = /^[a-z]{2,3}(-[a-z]{4})?-cn$/i;

/** Whether the client counts as being in mainland China: its time zone, else its language. */
export function isMainlandChina(): boolean {
  try {
    const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
    if (MAINLAND_TIME_ZONES.includes(zone)) return true;
    const language =
      typeof navigator === "undefined"
        ? ""
        : (navigator.languages?.[0] ?? navigator.language ?? "");
    return MAINLAND_LANGUAGE.test(language);
  } catch {
    return false;
  }
}

const LOOPBACK_HOSTS = new Set(["127.0.0.1", "[::1]", "localhost"]);

// An origin the client may talk to: https, or http on a loopback host with a port (the local
// backend). No path, user, query or fragment.
export function isBackendOrigin(text: string): boolean {
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return false;
  }
  if (url.username || url.password || url.search || url.hash) return false;
  if (!/^[a-z][a-z0-9+.-]*:\/\/[^/]+\/?$/i.test(text)) return false;
  if (url.protocol === "https:") return true;
  return url.protocol === "http:" && url.port !== "" && LOOPBACK_HOSTS.has(url.hostname);
}

/** The comma-separated https origins of a list, trimmed, without trailing slashes, once each. */
export function parseEndpointList(text: string | null | undefined): string[] {
  const origins: string[] = [];
  for (const piece of (text ?? "").split(",")) {
    const origin = piece.trim().replace(/\/+$/, "");
    if (!/^https:\/\/[^/\s@,]+$/i.test(origin)) continue;
    if (!origins.includes(origin)) origins.push(origin);
  }
  return origins;
}

/** The candidate origins: the mainland list when configured and chosen, else `url`. */
export function endpointCandidates(config: BackendConfig, mainland: boolean): string[] {
  const china = parseEndpointList(config.chinaUrl);
  if (china.length > 0 && mainland) return china;
  return [config.url.replace(/\/+$/, "")];
}

/** A failing reply that came from a gateway in front of the backend, not from the backend. */
export function isGatewayFailure(response: { status: number; headers: Headers }): boolean {
  return [502, 503, 504].includes(response.status) && !response.headers.has("sb-project-ref");
}

function previewConfig(): BackendConfig {
  const env = import.meta.env ?? {};
  return {
    url: env.VITE_VELLACOR_BACKEND_URL ?? "",
    anonKey: env.VITE_VELLACOR_BACKEND_KEY ?? "",
    chinaUrl: env.VITE_VELLACOR_BACKEND_CHINA_URL ?? "",
  };
}

function asConfig(value: unknown): BackendConfig {
  if (typeof value !== "object" || value === null) return BACKEND_CONFIG;
  const { url, anonKey, chinaUrl } = value as Record<string, unknown>;
  return {
    url: typeof url === "string" ? url : "",
    anonKey: typeof anonKey === "string" ? anonKey : "",
    chinaUrl: typeof chinaUrl === "string" ? chinaUrl : "",
  };
}

/** The backend this installation is configured for; the empty configuration when none is. */
export async function loadBackendConfig(): Promise<BackendConfig> {
  if (!isDesktop) return previewConfig();
  try {
    return asConfig(await invoke("read_backend_config"));
  } catch {
    return BACKEND_CONFIG;
  }
}
