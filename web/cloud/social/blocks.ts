// Blocks and reports: blocking a user (which also ends the pair's friendship and the user's
// conversation entry), the list of blocked users with their names, unblocking, and reporting
// a user with a reason.
import { DesktopCloudError } from "../cloudError";
import { asObject } from "../cloudHelpers";
import {
  callScope,
  isUuid,
  requireOtherUser,
  requireUuid,
  type SocialClient,
} from "./socialClient";

export interface BlockedUser {
  id: string;
  displayName: string;
  blockedAt: string;
}

/** The report reasons in the order the report form offers them, with their locale keys. */
export const REPORT_REASONS = [
  { code: "harassment", key: "friends.reportReasonHarassment", english: "Harassment or bullying" },
  { code: "hate", key: "friends.reportReasonHate", english: "Hate speech" },
  { code: "sexual", key: "friends.reportReasonSexual", english: "Inappropriate sexual content" },
  { code: "violence", key: "friends.reportReasonViolence", english: "Violence or threats" },
  { code: "spam", key: "friends.reportReasonSpam", english: "Spam or scam" },
  { code: "other", key: "friends.reportReasonOther", english: "Other issue" },
] as const;

export type ReportReason = (typeof REPORT_REASONS)[number]["code"];

const PAGE = 100;
const MAX_PAGES = 100;
export const DETAILS_MAX = 1_000;

export async function blockUser(client: SocialClient, other: string): Promise<void> {
  requireUuid(other);
  const { me, guard } = callScope(client);
  requireOtherUser(other, me);
  await client.request("/rest/v1/user_blocks?on_conflict=blocker_id,blocked_id", {
    method: "POST",
    headers: { Prefer: "resolution=ignore-duplicates" },
    body: { blocker_id: me, blocked_id: other },
  });
  guard();
  await client.request(
    `/rest/v1/friendships?or=(and(user_id.eq.${me},friend_id.eq.${other}),and(user_id.eq.${other},friend_id.eq.${me}))`,
    { method: "DELETE" },
  );
  guard();
  await client.request(`/rest/v1/chat_sessions?user_id=eq.${me}&peer_id=eq.${other}`, {
    method: "DELETE",
  });
  guard();
}

/** One page of block rows, checked: ids ascending after `last`, times that parse. */
export function checkBlockPage(
  reply: unknown,
  last: string,
): { blocked_id: string; created_at: string }[] {
  if (!Array.isArray(reply) || reply.length > PAGE) throw new DesktopCloudError("format");
  let previous = last;
  return reply.map((item) => {
    const row = asObject(item);
    const id = row.blocked_id;
    const at = row.created_at;
    if (
      !isUuid(id) ||
      id <= previous ||
      typeof at !== "string" ||
      !Number.isFinite(Date.parse(at))
    ) {
      throw new DesktopCloudError("format");
    }
    previous = id;
    return { blocked_id: id, created_at: at };
  });
}

/** Newest block first; blocks of the same moment by id. */
export function sortBlocked(list: BlockedUser[]): BlockedUser[] {
  return [...list].sort(
    (a, b) =>
      Date.parse(b.blockedAt) - Date.parse(a.blockedAt) || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0),
  );
}

function checkProfiles(reply: unknown, asked: readonly string[]): Map<string, string> {
  if (!Array.isArray(reply)) throw new DesktopCloudError("format");
  const names = new Map<string, string>();
  for (const item of reply) {
    if (typeof item !== "object" || item === null || Array.isArray(item)) {
      throw new DesktopCloudError("format");
    }
    const { id, display_name: name } = item as Record<string, unknown>;
    if (typeof id !== "string" || !asked.includes(id)) throw new DesktopCloudError("format");
    if (name !== undefined && name !== null && typeof name !== "string") {
      throw new DesktopCloudError("format");
    }
    names.set(id, typeof name === "string" ? name.trim() : "");
  }
  return names;
}

/** The user's blocks with the blocked users' names, at most 9,999. */
export async function blockedUsers(client: SocialClient): Promise<BlockedUser[]> {
  const { me, guard } = callScope(client);
  const rows: { blocked_id: string; created_at: string }[] = [];
  let last = "";
  for (let page = 1; ; page++) {
    guard();
    const after = last === "" ? "" : `&blocked_id=gt.${last}`;
    const reply = await client.request(
      `/rest/v1/user_blocks?select=blocked_id,created_at&blocker_id=eq.${me}&order=blocked_id.asc&limit=${PAGE}${after}`,
    );
    guard();
    const checked = checkBlockPage(reply, last);
    rows.push(...checked);
    if (checked.length < PAGE) break;
    if (page === MAX_PAGES) throw new DesktopCloudError("format");
    last = checked[checked.length - 1].blocked_id;
  }
  const list: BlockedUser[] = [];
  for (let start = 0; start < rows.length; start += PAGE) {
    const run = rows.slice(start, start + PAGE);
    const ids = [...new Set(run.map((row) => row.blocked_id))];
    guard();
    const names = checkProfiles(
      await client.request("/rest/v1/rpc/get_related_profiles", {
        method: "POST",
        body: { p_user_ids: ids },
      }),
      ids,
    );
    guard();
    for (const row of run) {
      list.push({
        id: row.blocked_id,
        displayName: names.get(row.blocked_id) ?? "",
        blockedAt: row.created_at,
      });
    }
  }
  return sortBlocked(list);
}

/** Lifts a block; the two do not become friends again. */
export async function unblockUser(client: SocialClient, other: string): Promise<void> {
  requireUuid(other);
  const { me, guard } = callScope(client);
  requireOtherUser(other, me);
  await client.request(`/rest/v1/user_blocks?blocker_id=eq.${me}&blocked_id=eq.${other}`, {
    method: "DELETE",
  });
  guard();
}

/** Details as they are sent: trimmed, at most 1,000 characters, null when empty. */
export function reportDetails(details: string | null | undefined): string | null {
  const trimmed = (details ?? "").trim().slice(0, DETAILS_MAX);
  return trimmed === "" ? null : trimmed;
}

export function isReportReason(value: unknown): value is ReportReason {
  return REPORT_REASONS.some((reason) => reason.code === value);
}

export async function reportUser(
  client: SocialClient,
  other: string,
  reason: string,
  details?: string | null,
): Promise<void> {
  requireUuid(other);
  if (!isReportReason(reason)) throw new DesktopCloudError("invalid");
  const { me } = callScope(client);
  await client.request("/rest/v1/user_reports", {
    method: "POST",
    body: {
      reporter_id: me,
      reported_user_id: other,
      reason,
      details: reportDetails(details),
      message_id: null,
    },
  });
}
