// The signed-in user's public profile on the backend: the display name, whether friends see
// them online, and the gender. Each call checks at the end that the account did not change.
import { DesktopCloudError } from "./cloudError";
import { ownerKey } from "./cloudHelpers";
import { saveAccountUser, serializeAuth } from "./accountSession";
import type { SessionHost } from "./cloudClientTypes";

export const NAME_LIMIT = 30;

export type Gender = "female" | "male" | null;

export function normaliseGender(value: unknown): Gender {
  return value === "female" || value === "male" ? value : null;
}

function guard(cloud: SessionHost) {
  const id = cloud.userId();
  return { id, epoch: cloud.epoch, owner: ownerKey(id) };
}

async function ownProfileRow(
  cloud: SessionHost,
  id: string,
): Promise<Record<string, unknown> | null> {
  const rows = await cloud.request(
    `/rest/v1/profiles?select=*&id=eq.${encodeURIComponent(id)}&limit=1`,
  );
  if (!Array.isArray(rows)) throw new DesktopCloudError("format");
  const row = rows[0];
  return row && typeof row === "object" ? (row as Record<string, unknown>) : null;
}

/** Saves the display name in the profile row and then in the signed-in user's record. */
export function updateProfile(cloud: SessionHost, name: string): Promise<void> {
  const trimmed = name.trim();
  if (trimmed.length < 1 || Array.from(trimmed).length > NAME_LIMIT) {
    return Promise.reject(new DesktopCloudError("invalid"));
  }
  const { id, epoch, owner } = guard(cloud);
  return serializeAuth(cloud, async () => {
    cloud.ensure(epoch, owner);
    if (cloud.session && cloud.session.user.id !== id) {
      throw new DesktopCloudError("accountChanged");
    }
    const rows = await cloud.request(`/rest/v1/profiles?id=eq.${encodeURIComponent(id)}`, {
      method: "PATCH",
      body: { display_name: trimmed, updated_at: new Date(cloud.now()).toISOString() },
      headers: { Prefer: "return=representation" },
    });
    if (!Array.isArray(rows) || rows.length !== 1) throw new DesktopCloudError("conflict");
    const user = await cloud.request("/auth/v1/user", {
      method: "PUT",
      body: { data: { display_name: trimmed } },
    });
    await saveAccountUser(cloud, user, id, epoch, owner);
  });
}

export async function getPresencePrivacy(
  cloud: SessionHost,
): Promise<{ supported: boolean; hidden: boolean }> {
  const { id, epoch, owner } = guard(cloud);
  const row = await ownProfileRow(cloud, id);
  cloud.ensure(epoch, owner);
  const hidden = row?.presence_hidden;
  return typeof hidden === "boolean"
    ? { supported: true, hidden }
    : { supported: false, hidden: false };
}

export async function setPresenceHidden(cloud: SessionHost, hidden: boolean): Promise<boolean> {
  const { epoch, owner } = guard(cloud);
  const answer = await cloud.request("/rest/v1/rpc/set_presence_hidden", {
    method: "POST",
    body: { p_hidden: hidden },
  });
  cloud.ensure(epoch, owner);
  return answer === true;
}

export async function fetchMyGender(
  cloud: SessionHost,
): Promise<{ available: boolean; gender: Gender }> {
  const { id, epoch, owner } = guard(cloud);
  const row = await ownProfileRow(cloud, id);
  cloud.ensure(epoch, owner);
  if (!row || !("gender" in row)) return { available: false, gender: null };
  return { available: true, gender: normaliseGender(row.gender) };
}

export async function setMyGender(cloud: SessionHost, gender: Gender): Promise<Gender> {
  const { epoch, owner } = guard(cloud);
  const answer = await cloud.request("/rest/v1/rpc/set_my_gender", {
    method: "POST",
    body: { p_gender: gender },
  });
  cloud.ensure(epoch, owner);
  return normaliseGender(answer);
}
