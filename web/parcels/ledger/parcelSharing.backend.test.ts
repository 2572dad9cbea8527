// Parcels shared between two friends through the local stand-in backend: what one pastes, the
// other sees, and a parcel one of them collects shows collected on both sides.
import { afterAll, beforeAll, expect, it } from "vitest";
import {
  signedInClient,
  startLocalBackend,
  type LocalBackend,
} from "../../cloud/testing/localBackend";
import { ParcelController } from "./parcelController";

let backend: LocalBackend;

beforeAll(async () => {
  backend = await startLocalBackend();
}, 240_000);

afterAll(() => backend?.stop());

// Two notices at two places: two parcels.
const MESSAGE = [
  "【菜鸟驿站】您的包裹已到幸福里小区菜鸟驿站，请凭取件码 8-2-3021 领取",
  "【丰巢】您的快递已存入光明路丰巢智能柜，取件码 52013698，请及时领取",
].join("\n");
const title = (place: string) => (place ? `Pick up parcel · ${place}` : "Pick up parcel");

async function friends(inviteCode: string) {
  const anna = await signedInClient(backend);
  const ben = await signedInClient(backend);
  const annaId = anna.cloud.getSnapshot().user!.id;
  await anna.cloud.request("/rest/v1/friend_invites", {
    method: "POST",
    body: {
      user_id: annaId,
      invite_code: inviteCode,
      expires_at: new Date(Date.now() + 86_400_000).toISOString(),
    },
  });
  await ben.cloud.request("/rest/v1/rpc/use_friend_invite", {
    method: "POST",
    body: { p_invite_code: inviteCode },
  });
  return { anna, ben };
}

it("shares pasted parcels with a friend, who collects one that then shows collected for both", async () => {
  const { anna, ben } = await friends("PARCELS1");
  const benId = ben.cloud.getSnapshot().user!.id;
  const annaParcels = new ParcelController(anna.store, anna.cloud);
  const benParcels = new ParcelController(ben.store, ben.cloud);
  try {
    expect(await annaParcels.addText(MESSAGE, title)).toBe(2);
    expect(annaParcels.getSnapshot().pending).toHaveLength(2);

    // Anna asks to share with Ben; Ben accepts the request.
    await annaParcels.setRecipients([benId]);
    // The refresh the request starts ends before Ben answers: a refresh asked for while one
    // runs joins it, and this one would read the request as not yet accepted.
    await annaParcels.refresh();
    await benParcels.refresh();
    const [request] = benParcels.getSnapshot().incomingShares;
    expect(request).toMatchObject({ status: "pending" });
    await benParcels.respondToSharingRequest(request.id, true);

    // Anna's next poll publishes both; Ben's shows them as someone else's parcels.
    await annaParcels.refresh();
    expect(annaParcels.getSnapshot().recipientIds).toEqual([benId]);
    await benParcels.refresh();
    const shown = benParcels.getSnapshot().pending;
    expect(
      shown
        .map((entry) => entry.codes)
        .flat()
        .sort(),
    ).toEqual(["52013698", "8-2-3021"]);
    expect(shown.every((entry) => !entry.own && entry.shared)).toBe(true);

    const picked = shown.find((entry) => entry.codes.includes("8-2-3021"))!;
    await benParcels.collect(picked, true);
    expect(benParcels.getSnapshot().collected.map((entry) => entry.codes)).toEqual([["8-2-3021"]]);

    await annaParcels.refresh();
    const annaState = annaParcels.getSnapshot();
    expect(annaState.collected.map((entry) => entry.codes)).toEqual([["8-2-3021"]]);
    expect(annaState.pending.map((entry) => entry.codes)).toEqual([["52013698"]]);
    const collectedTask = anna.store
      .getSnapshot()
      .data.accounts[anna.store.getSnapshot().data.owner].tasks.find((task) =>
        task.structure?.parcel?.codes.includes("8-2-3021"),
      );
    expect(collectedTask?.isCompleted).toBe(true);
  } finally {
    annaParcels.dispose();
    benParcels.dispose();
  }
}, 90_000);

it("retires and removes a parcel that another device withdrew before this one published it", async () => {
  const { anna, ben } = await friends("PARCELS2");
  const benId = ben.cloud.getSnapshot().user!.id;
  const annaParcels = new ParcelController(anna.store, anna.cloud);
  const benParcels = new ParcelController(ben.store, ben.cloud);
  const account = () => anna.store.getSnapshot().data.accounts[anna.store.getSnapshot().data.owner];
  try {
    await annaParcels.addText(MESSAGE.split("\n")[0], title);
    const [task] = account().tasks;
    await annaParcels.setRecipients([benId]);
    await annaParcels.refresh();
    await benParcels.refresh();
    await benParcels.respondToSharingRequest(benParcels.getSnapshot().incomingShares[0].id, true);

    // Anna's other device removed the parcel meanwhile: the backend has it withdrawn.
    await anna.cloud.request("/rest/v1/rpc/retire_shared_parcel", {
      method: "POST",
      body: { p_source_task_id: task.id },
    });
    await annaParcels.refresh();
    expect(annaParcels.getSnapshot()).toMatchObject({ error: null, pending: [] });
    expect(account().tasks).toEqual([]);
    expect(account().deleted[task.id]).toBeDefined();

    await benParcels.refresh();
    expect(benParcels.getSnapshot().pending).toEqual([]);
  } finally {
    annaParcels.dispose();
    benParcels.dispose();
  }
}, 90_000);
