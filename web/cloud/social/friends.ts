// The user's friendships with the other party's public profile, newest first.
import { DesktopCloudError } from "../cloudError";
import { asObject } from "../cloudHelpers";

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

/** What the list needs of the cloud client. */
export interface FriendsClient {
  epoch: number;
  userId(): string;
  ensure(epoch: number, owner?: string): void;
  request<T = unknown>(path: string, options?: { method?: string; body?: unknown }): Promise<T>;
  store: { getSnapshot(): { data: { owner: string } } };
}

const PROFILE_BATCH = 100;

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

export async function listFriends(client: FriendsClient): Promise<Friendship[]> {
  const me = client.userId();
  const epoch = client.epoch;
  const owner = client.store.getSnapshot().data.owner;
  const filter = `or=(user_id.eq.${me},friend_id.eq.${me})`;
  const rows = asRows(
    await client.request(`/rest/v1/friendships?select=*&${filter}&order=created_at.desc`),
  );
  client.ensure(epoch, owner);
  const others = [...new Set(rows.map((row) => otherParty(row, me)))];
  const profiles = new Map<string, PublicProfile>();
  for (let start = 0; start < others.length; start += PROFILE_BATCH) {
    client.ensure(epoch, owner);
    const reply = await client.request<unknown>("/rest/v1/rpc/get_related_profiles", {
      method: "POST",
      body: { p_user_ids: others.slice(start, start + PROFILE_BATCH) },
    });
    client.ensure(epoch, owner);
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
