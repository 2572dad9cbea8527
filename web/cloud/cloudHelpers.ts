// Small shared helpers of the cloud client: owner keys, times, e-mail addresses, structural
// equality of workspaces, and the Apple identity of a user record.
import { dayKey, parseDateTime } from "../tasks/dates";
import type { Account, Workspace } from "../tasks/workspaceTypes";

export const UUID_PATTERN = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

export type JsonRecord = Record<string, unknown>;

/** The workspace account key of a signed-in user. */
export function ownerKey(userId: string): string {
  return `supabase:${userId}`;
}

export function timestampMs(value: unknown): number {
  if (typeof value !== "string") return 0;
  const time = Date.parse(value);
  return Number.isFinite(time) ? time : 0;
}

export function asObject(value: unknown): JsonRecord {
  return typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as JsonRecord)
    : {};
}

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

/** The address trimmed and lower-cased, or undefined when it is not one. */
export function normalizeEmail(value: unknown): string | undefined {
  if (typeof value !== "string") return undefined;
  const address = value.trim().toLowerCase();
  return address.length <= 254 && EMAIL.test(address) ? address : undefined;
}

export function dayKeyOf(text: string): string | undefined {
  const date = parseDateTime(text);
  return date ? dayKey(date) : undefined;
}

const two = (value: number) => String(value).padStart(2, "0");

/** "2026-05-04T09:30 (Asia/Taipei, UTC+08:00)": the local time as prompts name it. */
export function localTimeLabel(date: Date): string {
  const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
  const offset = -date.getTimezoneOffset();
  const sign = offset >= 0 ? "+" : "-";
  const abs = Math.abs(offset);
  return (
    `${dayKey(date)}T${two(date.getHours())}:${two(date.getMinutes())} ` +
    `(${zone}, UTC${sign}${two(Math.floor(abs / 60))}:${two(abs % 60)})`
  );
}

export function sameJson(a: unknown, b: unknown): boolean {
  return a === b || JSON.stringify(a) === JSON.stringify(b);
}

// Task records are compared by identity: an equal copy counts as a change.
export function sameAccount(a: Account | undefined, b: Account | undefined): boolean {
  if (a === b) return true;
  if (!a || !b) return false;
  for (const key of new Set([...Object.keys(a), ...Object.keys(b)])) {
    if (key === "tasks") {
      const left = a.tasks;
      const right = b.tasks;
      if (left === right) continue;
      if (!Array.isArray(left) || !Array.isArray(right) || left.length !== right.length) {
        return false;
      }
      if (left.some((task, index) => task !== right[index])) return false;
    } else if (!sameJson(a[key], b[key])) {
      return false;
    }
  }
  return true;
}

export function sameWorkspace(a: Workspace, b: Workspace): boolean {
  if (a === b) return true;
  for (const key of new Set([...Object.keys(a), ...Object.keys(b)]) as Set<keyof Workspace>) {
    if (key !== "accounts") {
      if (!sameJson(a[key], b[key])) return false;
      continue;
    }
    const left = asObject(a.accounts) as Record<string, Account>;
    const right = asObject(b.accounts) as Record<string, Account>;
    for (const owner of new Set([...Object.keys(left), ...Object.keys(right)])) {
      if (!sameAccount(left[owner], right[owner])) return false;
    }
  }
  return true;
}

function identities(user: unknown): JsonRecord[] {
  const list = asObject(user).identities;
  return Array.isArray(list) ? list.map(asObject) : [];
}

export function hasAppleIdentity(user: unknown): boolean {
  if (identities(user).some((identity) => identity.provider === "apple")) return true;
  const providers = asObject(asObject(user).app_metadata).providers;
  return Array.isArray(providers) && providers.includes("apple");
}

export function appleSubject(user: unknown): string | undefined {
  const apple = identities(user).find((identity) => identity.provider === "apple");
  const subject = asObject(apple?.identity_data).sub;
  return typeof subject === "string" && subject !== "" ? subject : undefined;
}

export function isAppleCredential(value: unknown): boolean {
  const record = asObject(value);
  return ["authorizationCode", "identityToken", "user"].every(
    (key) => typeof record[key] === "string" && record[key] !== "",
  );
}
