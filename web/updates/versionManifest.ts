// The maker's version manifest per platform, the comparison of its release with this
// program's version, and the stored snooze of the update banner.
import { MAKER_SITE } from "../shell/deployment";

export type UpdatePlatform = "macos" | "windows";

export const VERSION_LIMIT_BYTES = 8_192;
export const SNOOZE_KEY = "vellacor-desktop-update-snooze-v1";
export const SNOOZE_MS = 86_400_000;

export const MANIFEST_URLS: Record<UpdatePlatform, string> = {
  macos: `https://${MAKER_SITE}/downloads/macos-version.json`,
  windows: `https://${MAKER_SITE}/downloads/windows-version.json`,
};

const DEFAULT_DOWNLOADS: Record<UpdatePlatform, string> = {
  macos: `https://${MAKER_SITE}/downloads/vellacor-mac.dmg`,
  windows: `https://${MAKER_SITE}/downloads/vellacor-windows.exe`,
};

export interface Release {
  version: string;
  minimumVersion: string | null;
  url: string;
}

export type UpdateStatus =
  { kind: "current" } | { kind: "available" | "required"; version: string; url: string };

export interface Snooze {
  version: string;
  until: number;
}

const VERSION = /^(\d{1,5})\.(\d{1,5})\.(\d{1,5})$/;

export function isVersion(value: unknown): value is string {
  return typeof value === "string" && VERSION.test(value);
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** A download link on the maker's site over plain https, without user or port. */
function isMakerDownload(value: unknown): value is string {
  if (typeof value !== "string") return false;
  try {
    const url = new URL(value);
    return (
      url.protocol === "https:" &&
      url.username === "" &&
      url.password === "" &&
      url.port === "" &&
      (url.hostname === MAKER_SITE || url.hostname === `www.${MAKER_SITE}`)
    );
  } catch {
    return false;
  }
}

/** The platform's release in the manifest; throws "Invalid version manifest". */
export function parseVersionManifest(value: unknown, platform: UpdatePlatform): Release {
  const entry = isRecord(value) && value.schemaVersion === 1 ? value[platform] : undefined;
  if (!isRecord(entry) || !isVersion(entry.version)) throw new Error("Invalid version manifest");
  return {
    version: entry.version,
    minimumVersion: isVersion(entry.minimumVersion) ? entry.minimumVersion : null,
    url: isMakerDownload(entry.url) ? new URL(entry.url).href : DEFAULT_DOWNLOADS[platform],
  };
}

function versionParts(value: string | null): number[] | null {
  const match = value === null ? null : VERSION.exec(value);
  return match ? match.slice(1).map(Number) : null;
}

/** Negative when a is older than b, zero when equal, positive when newer. */
function compareParts(a: number[], b: number[]): number {
  for (let i = 0; i < 3; i++) if (a[i] !== b[i]) return a[i] - b[i];
  return 0;
}

/** Whether the release is newer than the current version, and whether it is required. */
export function updateStatus(current: string, release: Release | null): UpdateStatus {
  const have = versionParts(current);
  const offered = release ? versionParts(release.version) : null;
  if (!release || !have || !offered || compareParts(have, offered) >= 0) return { kind: "current" };
  const minimum = versionParts(release.minimumVersion);
  const required =
    minimum !== null && compareParts(have, minimum) < 0 && compareParts(offered, minimum) >= 0;
  return { kind: required ? "required" : "available", version: release.version, url: release.url };
}

export function readSnooze(storage: Storage | undefined): Snooze | null {
  try {
    const value: unknown = JSON.parse(storage?.getItem(SNOOZE_KEY) ?? "null");
    if (isRecord(value) && isVersion(value.version)) {
      const until = value.until;
      if (typeof until === "number" && Number.isFinite(until)) {
        return { version: value.version, until };
      }
    }
  } catch {
    // A corrupt value counts as no snooze.
  }
  return null;
}

export function storeSnooze(storage: Storage | undefined, snooze: Snooze): void {
  try {
    storage?.setItem(SNOOZE_KEY, JSON.stringify(snooze));
  } catch {
    // Without storage the snooze lasts as long as the page.
  }
}
