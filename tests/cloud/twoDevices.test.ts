// Two devices of one account, each with its own workspace store and session, synchronised
// through the backend stand-in.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { DesktopCloud } from "../../web/cloud/desktopCloud";
import type { CloudPlatform } from "../../web/cloud/cloudPlatform";
import { upsertLedgerEntry, normalizeExpenseLedger } from "../../web/money/ledger";
import { createWorkspaceStore } from "../../web/tasks/store/workspaceStore";
import { createTask } from "../../web/tasks/taskRecord";
import type { Task } from "../../web/tasks/taskTypes";
import { createWorkspace } from "../../web/tasks/workspace";
import type { Account } from "../../web/tasks/workspaceTypes";
import { normalizeDiaryJournal, setDiaryEntry } from "../../web/trackers/diary/diaryJournal";
import { chooseMood } from "../../web/trackers/moods/moods";
import { rest, signUpUser, startBuiltBackend, type RunningBackend } from "./backendProcess";

const platform: CloudPlatform = {
  isDesktop: false,
  startOAuthLoopback: async () => ({ redirectUri: "" }),
  cancelOAuthLoopback: async () => {},
  onOAuthCallback: async () => () => {},
  onOAuthTimeout: async () => () => {},
  openExternal: async () => {},
  reauthorizeApple: () => Promise.reject("unavailable"),
  purgeLocalAttachmentOwner: async () => {},
};

let backend: RunningBackend;

beforeAll(async () => {
  backend = await startBuiltBackend();
});

afterAll(async () => {
  await backend?.stop();
});

type Device = ReturnType<typeof makeDevice>;

function makeDevice() {
  const store = createWorkspaceStore(createWorkspace("en"), async () => {});
  const cloud = new DesktopCloud(store, {
    fetch: (url, init) => fetch(url, init),
    config: { url: backend.url, anonKey: backend.anonKey, chinaUrl: "" },
    mainlandChina: () => false,
    readSession: async () => null,
    writeSession: async () => {},
    platform,
  });
  const account = (): Account => store.getSnapshot().data.accounts[store.getSnapshot().data.owner];
  const edit = (change: (account: Account) => Account) =>
    store.update((workspace) => ({
      ...workspace,
      accounts: { ...workspace.accounts, [workspace.owner]: change(account()) },
    }));
  const task = (id: string): Task | undefined => account().tasks.find((item) => item.id === id);
  return { store, cloud, account, edit, task };
}

async function signedInPair(): Promise<{
  a: Device;
  b: Device;
  user: { id: string; token: string };
}> {
  const user = await signUpUser(backend);
  const a = makeDevice();
  const b = makeDevice();
  await a.cloud.login(user.email, user.password);
  await b.cloud.login(user.email, user.password);
  for (const device of [a, b]) {
    expect(device.cloud.getSnapshot().user?.id).toBe(user.id);
  }
  return { a, b, user };
}

async function syncBoth(...devices: Device[]): Promise<void> {
  for (const device of devices) {
    await device.cloud.sync(false);
    expect(device.cloud.getSnapshot()).toMatchObject({ sync: "idle", error: null });
  }
}

const LUNCH_ID = "5d0c6a52-0a51-4b4e-9b5f-3a2f1f7c9e01";
const later = (ms: number) => new Date(Date.now() + ms).toISOString();

describe("two devices of one account", () => {
  it("carries new tasks, edits on both sides, a conflict by time and a deletion", async () => {
    const { a, b } = await signedInPair();
    const first = createTask({ title: "Buy stamps" });
    const second = createTask({ title: "Call the bank" });
    a.edit((account) => ({ ...account, tasks: [...account.tasks, first, second] }));
    await syncBoth(a, b);
    expect(b.task(first.id)?.title).toBe("Buy stamps");
    expect(b.task(second.id)?.title).toBe("Call the bank");

    // Different tasks edited on each device: both edits survive.
    a.edit((account) => ({
      ...account,
      tasks: account.tasks.map((t) =>
        t.id === first.id
          ? { ...t, title: "Buy stamps and envelopes", updatedAt: later(1_000) }
          : t,
      ),
    }));
    b.edit((account) => ({
      ...account,
      tasks: account.tasks.map((t) =>
        t.id === second.id ? { ...t, note: "before noon", updatedAt: later(1_000) } : t,
      ),
    }));
    await syncBoth(a, b, a);
    for (const device of [a, b]) {
      expect(device.task(first.id)?.title).toBe("Buy stamps and envelopes");
      expect(device.task(second.id)?.note).toBe("before noon");
    }

    // The same task edited on both: the later edit wins everywhere.
    a.edit((account) => ({
      ...account,
      tasks: account.tasks.map((t) =>
        t.id === first.id ? { ...t, title: "Edited on A", updatedAt: later(2_000) } : t,
      ),
    }));
    b.edit((account) => ({
      ...account,
      tasks: account.tasks.map((t) =>
        t.id === first.id ? { ...t, title: "Edited on B, later", updatedAt: later(3_000) } : t,
      ),
    }));
    await syncBoth(a, b, a);
    expect(a.task(first.id)?.title).toBe("Edited on B, later");
    expect(b.task(first.id)?.title).toBe("Edited on B, later");

    // A deletion on A removes the task on B.
    a.edit((account) => ({
      ...account,
      tasks: account.tasks.filter((t) => t.id !== second.id),
      deleted: { ...account.deleted, [second.id]: later(4_000) },
    }));
    await syncBoth(a, b);
    expect(b.task(second.id)).toBeUndefined();
    expect(b.account().deleted[second.id]).toBeDefined();
  });

  it("carries a mood, a diary day and an expense from B to A", async () => {
    const { a, b } = await signedInPair();
    const today = new Date();
    const day = `${today.getFullYear()}-${String(today.getMonth() + 1).padStart(2, "0")}-${String(today.getDate()).padStart(2, "0")}`;
    b.edit((account) => chooseMood(account, day, "happy", "", new Date()));
    b.edit((account) => ({
      ...account,
      diaryJournal: setDiaryEntry(normalizeDiaryJournal(account.diaryJournal), day, "Rain all day"),
      expenseLedger: upsertLedgerEntry(normalizeExpenseLedger(account.expenseLedger), {
        id: LUNCH_ID,
        day,
        direction: "expense",
        amountMinor: 12_000,
        currency: "TWD",
        category: "food",
        title: "Lunch",
        source: "manual",
        createdAt: new Date().toISOString(),
      }),
    }));
    await syncBoth(b, a);
    const account = a.account();
    expect(account.moodEntries.find((entry) => entry.day === day)?.mood).toBe("happy");
    expect(normalizeDiaryJournal(account.diaryJournal).entries[day]?.text).toBe("Rain all day");
    expect(normalizeExpenseLedger(account.expenseLedger).entries[LUNCH_ID]?.title).toBe("Lunch");
  });

  it("settles the same mood day written by both devices on the newer value", async () => {
    const { a, b } = await signedInPair();
    const day = "2026-01-05";
    a.edit((account) =>
      chooseMood(account, day, "sad", "", new Date(Date.parse("2026-01-05T10:00:00Z"))),
    );
    b.edit((account) =>
      chooseMood(account, day, "happy", "", new Date(Date.parse("2026-01-05T09:00:00Z"))),
    );
    // A writes its newer value first; B, which read before A wrote, pushes its older one.
    await a.cloud.sync(true);
    await b.cloud.sync(true);
    await syncBoth(a, b);
    for (const device of [a, b]) {
      expect(device.account().moodEntries.find((entry) => entry.day === day)?.mood).toBe("sad");
    }
  });

  it("brings 2,500 expense rows to a fresh device over successive runs, none lost", async () => {
    const user = await signUpUser(backend);
    const rows = Array.from({ length: 2_500 }, (_, index) => ({
      user_id: user.id,
      id: `00000000-0000-4000-8000-${String(index).padStart(12, "0")}`,
      day: "2026-03-01",
      minute: 600,
      direction: "expense",
      amount_minor: 100 + index,
      currency: "TWD",
      category: "food",
      title: `Row ${index}`,
      note: null,
      source: "manual",
      task_id: null,
      created_at: "2026-03-01T02:00:00.000Z",
      updated_at: "2026-03-01T02:00:00.000Z",
      deleted_at: null,
    }));
    for (let start = 0; start < rows.length; start += 500) {
      await rest(
        backend,
        user.token,
        "POST",
        "/rest/v1/expense_entries?on_conflict=user_id,id",
        rows.slice(start, start + 500),
        "resolution=merge-duplicates",
      );
    }
    const device = makeDevice();
    await device.cloud.login(user.email, user.password);
    const count = () =>
      Object.keys(normalizeExpenseLedger(device.account().expenseLedger).entries).length;
    for (let run = 0; run < 8 && count() < 2_500; run += 1) await device.cloud.sync(false);
    expect(count()).toBe(2_500);
  });
});
