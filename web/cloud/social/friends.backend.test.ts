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

it("two users: search, request, chat with a picture, block, unblock and report", async () => {
  const anna = await signedInClient(backend);
  const ben = await signedInClient(backend);
  const annaId = anna.cloud.getSnapshot().user!.id;
  const benId = ben.cloud.getSnapshot().user!.id;
  const benName = `Benedikt ${process.pid}`;
  await ben.cloud.updateProfile(benName);

  // Anna finds Ben by part of his name and asks; Ben accepts.
  const found = await anna.cloud.searchFriends(`nedikt ${process.pid}`);
  expect(found.map((profile) => profile.id)).toEqual([benId]);
  await anna.cloud.requestFriend(benId);
  await expect(anna.cloud.requestFriend(benId)).rejects.toEqual(new DesktopCloudError("conflict"));
  const [request] = await ben.cloud.friends();
  expect(request).toMatchObject({ user_id: annaId, friend_id: benId, status: "pending" });
  await ben.cloud.respondFriend(request.id, true);
  expect((await anna.cloud.friends())[0]).toMatchObject({
    status: "accepted",
    profile: { id: benId, display_name: benName },
  });

  // A text and a picture; Ben's first look marks them read.
  await anna.cloud.sendMessage(benId, "  Lunch at noon?  ");
  const bytes = new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10, 1, 2, 3]);
  await anna.cloud.sendImage(benId, new File([bytes], "menu.png", { type: "image/png" }));
  await anna.cloud.logout();

  const shown = await ben.cloud.messages(annaId);
  expect(shown.map((message) => [message.content_type, message.content])).toEqual([
    ["text", "Lunch at noon?"],
    ["image", "menu.png"],
  ]);
  expect(shown.every((message) => message.is_read === false)).toBe(true);
  expect((await ben.cloud.messages(annaId)).every((message) => message.is_read)).toBe(true);
  const link = await ben.cloud.chatImageUrl(shown[1].metadata.objectPath!);
  const picture = await fetch(link);
  expect(new Uint8Array(await picture.arrayBuffer())).toEqual(bytes);

  // Ben blocks Anna: the friendship ends and the backend refuses her message, request and share.
  await anna.cloud.login(anna.email, anna.password);
  await ben.cloud.blockUser(annaId);
  await ben.cloud.blockUser(annaId);
  expect(await ben.cloud.friends()).toEqual([]);
  expect(await ben.cloud.blockedUsers()).toEqual([
    { id: annaId, displayName: expect.stringMatching(/^User \d+$/), blockedAt: expect.any(String) },
  ]);
  await expect(anna.cloud.sendMessage(benId, "hello?")).rejects.toBeInstanceOf(DesktopCloudError);
  await expect(anna.cloud.requestFriend(benId)).rejects.toBeInstanceOf(DesktopCloudError);
  await expect(
    anna.cloud.cloudRpc("create_task_assignment", {
      p_assignee_id: benId,
      p_source_task_id: "task-1",
      p_task_snapshot: { title: "Pick up the cake" },
    }),
  ).rejects.toBeInstanceOf(DesktopCloudError);
  expect((await ben.cloud.messages(annaId)).length).toBe(2);

  // Unblocking does not make them friends again; a report keeps its reason and details.
  await ben.cloud.unblockUser(annaId);
  expect(await ben.cloud.blockedUsers()).toEqual([]);
  expect(await ben.cloud.friends()).toEqual([]);
  await ben.cloud.reportUser(annaId, "spam", "   ");
  await ben.cloud.reportUser(annaId, "harassment", ` ${"x".repeat(1_500)}`);
  const reports = await ben.cloud.request<Record<string, unknown>[]>(
    "/rest/v1/user_reports?select=reported_user_id,reason,details&order=created_at.asc",
  );
  expect(reports).toEqual([
    { reported_user_id: annaId, reason: "spam", details: null },
    { reported_user_id: annaId, reason: "harassment", details: "x".repeat(1_000) },
  ]);
}, 60_000);
