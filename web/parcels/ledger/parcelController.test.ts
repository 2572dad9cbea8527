import { afterEach, describe, expect, it } from "vitest";
import { createWorkspaceStore, type WorkspaceStore } from "../../tasks/store/workspaceStore";
import { createWorkspace } from "../../tasks/workspace";
import type { Account } from "../../tasks/workspaceTypes";
import { ParcelController, type ParcelCloud, type ParcelTransport } from "./parcelController";
import { validateTask } from "../../tasks/validateTask";
import { readParcelLedger } from "./parcelLedger";
import type { SharedParcel } from "./sharedParcels";

const USER = "11111111-2222-3333-4444-555555555555";
const FRIEND = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";
const MESSAGE = "【菜鸟驿站】您的包裹已到XX小区菜鸟驿站，请凭取件码 8-2-3021 领取";
const title = (place: string) => (place ? `Pick up parcel · ${place}` : "Pick up parcel");

let clock = new Date(2026, 11, 16, 10, 0);
const controllers: ParcelController[] = [];

function setup(options: { signedIn?: boolean; transport?: ParcelTransport } = {}) {
  const workspace = createWorkspace("en");
  const owner = options.signedIn ? `supabase:${USER}` : workspace.owner;
  const account = workspace.accounts[workspace.owner];
  const store: WorkspaceStore = createWorkspaceStore(
    { ...workspace, owner, accounts: { [owner]: account } },
    async () => {},
  );
  const calls: { procedure: string; args: Record<string, unknown> }[] = [];
  const cloud: ParcelCloud = {
    getSnapshot: () => ({ user: options.signedIn ? { id: USER } : null }),
    subscribe: () => () => {},
    parcelTransport: () => async (procedure, args) => {
      calls.push({ procedure, args });
      return options.transport ? options.transport(procedure, args) : null;
    },
    pollWhileActive: () => () => {},
  };
  const controller = new ParcelController(store, cloud, () => clock);
  controllers.push(controller);
  const account_ = () =>
    store.getSnapshot().data.accounts[store.getSnapshot().data.owner] as Account;
  return { store, controller, calls, account: account_ };
}

afterEach(() => {
  for (const controller of controllers.splice(0)) controller.dispose();
  clock = new Date(2026, 11, 16, 10, 0);
});

function snapshot(parcels: SharedParcel[] = [], extra: Record<string, unknown> = {}) {
  return {
    consentVersion: 1,
    parcels,
    nextCursor: null,
    recipientIds: [],
    pendingRecipientIds: [],
    incomingShares: [],
    ...extra,
  };
}

function shared(sourceTaskId: string, members: Partial<SharedParcel> = {}): SharedParcel {
  return {
    id: `p-${sourceTaskId}`,
    sourceTaskId,
    ownerId: USER,
    ownerDisplayName: "Me",
    collectorId: null,
    collectorDisplayName: null,
    codes: ["8-2-3021"],
    title: "Pick up parcel",
    collected: false,
    revision: 1,
    createdAt: "2026-12-16T01:00:00Z",
    updatedAt: "2026-12-16T01:00:00Z",
    collectedAt: null,
    expiresAt: null,
    collectedDate: null,
    ...members,
  };
}

describe("adding parcels from text", () => {
  it("adds the codes once; the same message again adds nothing", async () => {
    const { controller, account } = setup();
    expect(await controller.addText(MESSAGE, title)).toBe(1);
    expect(await controller.addText(MESSAGE, title)).toBe(0);
    const [task] = account().tasks;
    expect(task).toMatchObject({
      title: "Pick up parcel · XX小区菜鸟驿站",
      taskType: "reminder",
      taskCategory: "reminder",
      estimatedMinutes: 0,
      structure: {
        parcel: {
          codes: ["8-2-3021"],
          station: "XX小区菜鸟驿站",
          source: "菜鸟驿站",
          origin: "manual",
        },
      },
    });
    expect(controller.getSnapshot().pendingCount).toBe(1);
  });

  it("creates reminder tasks that the task model accepts", async () => {
    const { controller, account } = setup();
    const text = `${MESSAGE}\n【丰巢】您的快递已放入丰巢快递柜，取件码：12345678\n取件码 5-1-2002`;
    expect(await controller.addText(text, title)).toBe(3);
    expect(account().tasks.length).toBeGreaterThanOrEqual(2);
    for (const task of account().tasks) {
      expect(task.reminderAt).toBeUndefined();
      expect(() => validateTask(task)).not.toThrow();
    }
  });

  it("adds the same code again at another place", async () => {
    const { controller } = setup();
    await controller.addText(MESSAGE, title);
    expect(await controller.addText("包裹已到幸福里妈妈驿站 取件码 8-2-3021", title)).toBe(1);
  });

  it.each(["  ", "x".repeat(4001)])("refuses a blank or over-long text", async (text) => {
    const { controller } = setup();
    await expect(controller.addText(text, title)).rejects.toMatchObject({ code: "invalid" });
    expect(controller.getSnapshot().error).toBe("invalid");
  });
});

describe("picking up and removing", () => {
  it("keeps a picked-up parcel until the day changes, then archives it with a history entry", async () => {
    const { controller, account } = setup();
    await controller.addText(MESSAGE, title);
    const [entry] = controller.getSnapshot().pending;
    await controller.collect(entry, true);
    expect(controller.getSnapshot().collected.map((shown) => shown.taskId)).toEqual([entry.taskId]);
    await controller.refresh();
    expect(account().tasks).toHaveLength(1);
    clock = new Date(2026, 11, 17, 9, 0);
    await controller.refresh();
    expect(account().tasks).toHaveLength(0);
    const ledger = readParcelLedger(account());
    expect(Object.values(ledger.entries)).toEqual([
      expect.objectContaining({ date: "2026-12-16", archived: true, count: 1 }),
    ]);
    expect(account().deleted[entry.taskId!]).toBeDefined();
  });

  it("refuses to restore a parcel picked up yesterday", async () => {
    const { controller } = setup();
    await controller.addText(MESSAGE, title);
    await controller.collect(controller.getSnapshot().pending[0], true);
    const [picked] = controller.getSnapshot().collected;
    clock = new Date(2026, 11, 17, 9, 0);
    await expect(controller.collect(picked, false)).rejects.toMatchObject({ code: "conflict" });
  });

  it("restores a removed parcel once, under a new id", async () => {
    const { controller, account } = setup();
    await controller.addText(MESSAGE, title);
    const [entry] = controller.getSnapshot().pending;
    const removed = await controller.remove(entry);
    expect(account().tasks).toHaveLength(0);
    await controller.restoreRemoved(removed);
    await controller.restoreRemoved(removed);
    const tasks = account().tasks;
    expect(tasks).toHaveLength(1);
    expect(tasks[0]).toMatchObject({ restoredParcelId: removed.id, isCompleted: false });
    expect(tasks[0].id).not.toBe(removed.id);
    expect(controller.getSnapshot().pending).toHaveLength(1);
  });
});

describe("sharing", () => {
  it("publishes nothing without recipients, and every pending parcel once they are chosen", async () => {
    let recipients: string[] = [];
    const { controller, calls } = setup({
      signedIn: true,
      transport: async (procedure, args) => {
        if (procedure === "get_parcel_sharing_snapshot")
          return snapshot([], { recipientIds: recipients });
        if (procedure === "request_parcel_sharing_recipients")
          return (recipients = args.p_recipient_ids as string[]);
        if (procedure === "publish_shared_parcel") return shared(args.p_source_task_id as string);
        return null;
      },
    });
    await controller.addText(MESSAGE, title);
    await controller.refresh();
    expect(calls.filter((call) => call.procedure === "publish_shared_parcel")).toHaveLength(0);
    await controller.setRecipients([FRIEND]);
    await controller.refresh();
    const publishes = calls.filter((call) => call.procedure === "publish_shared_parcel");
    expect(publishes).toHaveLength(1);
    expect(publishes[0].args.p_payload).toMatchObject({ codes: ["8-2-3021"], origin: "manual" });
  });

  it("retires and removes a parcel the backend refuses to share (withdrawn elsewhere)", async () => {
    const { controller, account, calls } = setup({
      signedIn: true,
      transport: async (procedure) =>
        procedure === "get_parcel_sharing_snapshot"
          ? snapshot([], { recipientIds: [FRIEND] })
          : null,
    });
    await controller.addText(MESSAGE, title);
    const taskId = account().tasks[0].id;
    await controller.refresh();
    expect(account().tasks).toHaveLength(0);
    expect(account().deleted[taskId]).toBe(clock.toISOString());
    const ledger = readParcelLedger(account());
    expect(ledger).toMatchObject({
      attempts: {},
      shared: {},
      retired: { [taskId]: clock.toISOString() },
    });
    expect(controller.getSnapshot()).toMatchObject({ error: null, pending: [] });

    // Retired, it is never offered again.
    await controller.refresh();
    expect(calls.filter((call) => call.procedure === "publish_shared_parcel")).toHaveLength(1);
  });

  it("removes a parcel withdrawn on the backend by another device", async () => {
    let remote: SharedParcel[] = [];
    const { controller, account } = setup({
      signedIn: true,
      transport: async (procedure, args) => {
        if (procedure === "get_parcel_sharing_snapshot")
          return snapshot(remote, { recipientIds: [FRIEND] });
        if (procedure === "publish_shared_parcel") {
          remote = [shared(args.p_source_task_id as string)];
          return remote[0];
        }
        return null;
      },
    });
    await controller.addText(MESSAGE, title);
    await controller.refresh();
    const taskId = account().tasks[0].id;
    expect(readParcelLedger(account()).shared[taskId]).toBeDefined();
    remote = [];
    await controller.refresh();
    expect(account().tasks).toHaveLength(0);
    expect(readParcelLedger(account()).retired[taskId]).toBeDefined();
  });

  it("refuses a snapshot page whose cursor does not advance", async () => {
    const { controller } = setup({
      signedIn: true,
      transport: async (procedure, args) =>
        procedure === "get_parcel_sharing_snapshot"
          ? snapshot([shared(`t${String(args.p_after)}`)], { nextCursor: "a" })
          : null,
    });
    await expect(controller.refresh()).rejects.toMatchObject({ code: "format" });
  });

  it("refuses a snapshot of another consent version", async () => {
    const { controller } = setup({
      signedIn: true,
      transport: async () => ({ ...snapshot(), consentVersion: 2 }),
    });
    await expect(controller.refresh()).rejects.toMatchObject({ code: "server" });
  });
});
