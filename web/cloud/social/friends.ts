// Friendships and invitations: the user's friendships with the other party's public profile
// (newest first), searching people by name, asking, answering and ending, and invitation codes.
import { DesktopCloudError } from "../cloudError";
import { asObject } from "../cloudHelpers";
import { callScope, requireOtherUser, requireUuid, rpc, type SocialClient } from "./socialClient";

export interface PublicProfile {
  id: string;
  display_name: string | null;
  [field: string]: unknown;
}

export interface Friendship {
  id: string;
  user_id: string;
  friend_id: string;
  status: "pending" | "accepted" | "rejected";
  created_at: string;
  profile?: PublicProfile;
  [field: string]: unknown;
}

const PROFILE_BATCH = 100;
export const SEARCH_MIN = 2;
export const SEARCH_MAX = 64;
const INVITE_CODE = /^[A-Z0-9]{4,12}$/;
const INVITE_LIFETIME_MS = 2_592_000_000;

/** The other party of a friendship row. */
export function otherParty(row: Friendship, me: string): string {
  return row.user_id === me ? row.friend_id : row.user_id;
}

function asRows(reply: unknown): Friendship[] {
  if (!Array.isArray(reply)) throw new DesktopCloudError("format");
  return reply.map((row) => {
    const record = asObject(row);
    if (
      typeof record.id !== "string" ||
      typeof record.user_id !== "string" ||
      typeof record.friend_id !== "string" ||
      typeof record.status !== "string"
    ) {
      throw new DesktopCloudError("format");
    }
    return record as unknown as Friendship;
  });
}

export async function listFriends(client: SocialClient): Promise<Friendship[]> {
  const { me, guard } = callScope(client);
  const filter = `or=(user_id.eq.${me},friend_id.eq.${me})`;
  const rows = asRows(
    await client.request(`/rest/v1/friendships?select=*&${filter}&order=created_at.desc`),
  );
  guard();
  const others = [...new Set(rows.map((row) => otherParty(row, me)))];
  const profiles = new Map<string, PublicProfile>();
  for (let start = 0; start < others.length; start += PROFILE_BATCH) {
    guard();
    const reply = await client.request<unknown>("/rest/v1/rpc/get_related_profiles", {
      method: "POST",
      body: { p_user_ids: others.slice(start, start + PROFILE_BATCH) },
    });
    guard();
    if (!Array.isArray(reply)) throw new DesktopCloudError("format");
    for (const item of reply) {
      const profile = asObject(item);
      if (profile && typeof profile.id === "string") {
        profiles.set(profile.id, profile as unknown as PublicProfile);
      }
    }
  }
  return rows.map((row) => {
    const profile = profiles.get(otherParty(row, me));
    return profile ? { ...row, profile } : row;
  });
}

/** People whose name matches the query; a blank query asks nothing. */
export async function searchFriends(client: SocialClient, query: string): Promise<PublicProfile[]> {
  const trimmed = query.trim();
  if (trimmed === "") return [];
  if (trimmed.length < SEARCH_MIN || trimmed.length > SEARCH_MAX) {
    throw new DesktopCloudError("invalid");
  }
  const reply = await rpc(client, "search_public_profiles", { p_query: trimmed });
  if (!Array.isArray(reply)) throw new DesktopCloudError("format");
  return reply as PublicProfile[];
}

/**
 * Asks another user to be friends: answers their open request when there is one, reopens the
 * user's own declined request, and otherwise writes a new one.
 */
export async function requestFriend(client: SocialClient, other: string): Promise<void> {
  requireUuid(other);
  const { me } = callScope(client);
  requireOtherUser(other, me);
  const pair = `or=(and(user_id.eq.${me},friend_id.eq.${other}),and(user_id.eq.${other},friend_id.eq.${me}))`;
  const rows = asRows(await client.request(`/rest/v1/friendships?select=*&${pair}`));
  const theirs = rows.find((row) => row.user_id === other);
  const mine = rows.find((row) => row.user_id === me);
  if (theirs?.status === "pending") return respondFriend(client, theirs.id, true);
  if (rows.some((row) => row.status === "accepted" || row.status === "pending")) {
    throw new DesktopCloudError("conflict");
  }
  if (mine?.status === "rejected") {
    await client.request(
      `/rest/v1/friendships?id=eq.${mine.id}&user_id=eq.${me}&status=eq.rejected`,
      { method: "PATCH", body: { status: "pending" } },
    );
    return;
  }
  if (theirs?.status === "rejected") {
    await client.request(`/rest/v1/friendships?id=eq.${theirs.id}&friend_id=eq.${me}`, {
      method: "DELETE",
    });
  }
  await client.request("/rest/v1/friendships", {
    method: "POST",
    body: { user_id: me, friend_id: other, status: "pending" },
  });
}

/** The receiver's answer to a pending request; any other row stays as it is. */
export async function respondFriend(
  client: SocialClient,
  id: string,
  accept: boolean,
): Promise<void> {
  requireUuid(id);
  const { me } = callScope(client);
  await client.request(`/rest/v1/friendships?id=eq.${id}&friend_id=eq.${me}&status=eq.pending`, {
    method: "PATCH",
    body: { status: accept ? "accepted" : "rejected" },
  });
}

/** Ends a friendship, or withdraws the user's own request. */
export async function removeFriend(client: SocialClient, id: string): Promise<void> {
  requireUuid(id);
  const { me } = callScope(client);
  await client.request(
    `/rest/v1/friendships?id=eq.${id}&or=(user_id.eq.${me},friend_id.eq.${me})`,
    {
      method: "DELETE",
    },
  );
}

/** The code as the backend keeps it (trimmed, upper case), or null when it cannot be one. */
export function normaliseInviteCode(code: string): string | null {
  const normalised = code.trim().toUpperCase();
  return INVITE_CODE.test(normalised) ? normalised : null;
}

/** Hands another user's invitation code to the backend, which makes the friendship. */
export async function useInvite(client: SocialClient, code: string): Promise<void> {
  const normalised = normaliseInviteCode(code);
  if (normalised === null) throw new DesktopCloudError("invalid");
  await rpc(client, "use_friend_invite", { p_invite_code: normalised });
}

/** A new invitation code of the user, valid for 30 days. */
export async function createInvite(client: SocialClient): Promise<string> {
  const { me } = callScope(client);
  const code = crypto.randomUUID().replace(/-/g, "").slice(0, 8).toUpperCase();
  await client.request("/rest/v1/friend_invites", {
    method: "POST",
    body: {
      user_id: me,
      invite_code: code,
      expires_at: new Date(client.now() + INVITE_LIFETIME_MS).toISOString(),
    },
  });
  return code;
}
