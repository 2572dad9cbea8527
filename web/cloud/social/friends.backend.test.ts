// The friend list against the local stand-in backend: a friendship made with an invitation
// code is listed on both sides with the other party's profile.
import { afterAll, beforeAll, expect, it } from "vitest";
import { DesktopCloudError } from "../cloudError";
import { signedInClient, startLocalBackend, type LocalBackend } from "../testing/localBackend";

let backend: LocalBackend;

beforeAll(async () => {
  backend = await startLocalBackend();
}, 240_000);

afterAll(() => backend?.stop());

it("lists the friendship on both sides with the other party's profile", async () => {
  const anna = await signedInClient(backend);
  const ben = await signedInClient(backend);
  const annaId = anna.cloud.getSnapshot().user!.id;
  const benId = ben.cloud.getSnapshot().user!.id;
  expect(await anna.cloud.friends()).toEqual([]);

  await anna.cloud.request("/rest/v1/friend_invites", {
    method: "POST",
    body: {
      user_id: annaId,
      invite_code: "PARCEL42",
      expires_at: new Date(Date.now() + 86_400_000).toISOString(),
    },
  });
  await ben.cloud.request("/rest/v1/rpc/use_friend_invite", {
    method: "POST",
    body: { p_invite_code: "PARCEL42" },
  });

  const [annaSide] = await anna.cloud.friends();
  const [benSide] = await ben.cloud.friends();
  expect(annaSide).toMatchObject({ status: "accepted", profile: { id: benId } });
  expect(benSide).toMatchObject({ status: "accepted", profile: { id: annaId } });
  expect(annaSide.profile?.display_name).toMatch(/^User \d+$/);
  expect(annaSide.id).toBe(benSide.id);

  await ben.cloud.logout();
  await expect(ben.cloud.friends()).rejects.toEqual(new DesktopCloudError("auth"));
}, 60_000);
