import { describe, expect, it } from "vitest";
import {
  buildLedger,
  EMPTY_EXPENSE_LEDGER,
  normalizeLedgerEntry,
  type ExpenseLedger,
} from "./ledger";
import {
  clearEchoedPending,
  ledgerEntryToRow,
  ledgerTombstoneRow,
  mergeLedgerRows,
  adoptSyncedLedger,
  runLedgerSyncPass,
  setLedgerCloudCursor,
  type ExpenseUploadRow,
} from "./ledgerSync";

const ID = "0b8f6c1e-2d3a-4b5c-8d9e-0f1a2b3c4d5e";
const T1 = "2024-05-01T12:00:00.000Z";
const T2 = "2024-05-02T12:00:00.000Z";

function localEntry(title: string, updatedAt: string) {
  return normalizeLedgerEntry({
    id: ID,
    day: "2024-05-01",
    direction: "expense",
    amountMinor: 1250,
    currency: "USD",
    category: "food",
    title,
    updatedAt,
    createdAt: T1,
  })!;
}

function ledgerWith(
  local: "entry" | "tombstone" | "none",
  at: string,
  pending: boolean,
  title = "Lunch",
) {
  return buildLedger({
    ...EMPTY_EXPENSE_LEDGER,
    entries: local === "entry" ? { [ID]: localEntry(title, at) } : {},
    cleared: local === "tombstone" ? { [ID]: at } : {},
    pending: pending ? { [ID]: true } : {},
  });
}

const remoteEntry = (title: string, at: string) => ledgerEntryToRow(localEntry(title, at));

type Outcome = "remote" | "local" | "unchanged";

describe("mergeLedgerRows", () => {
  it.each<[string, ExpenseLedger, unknown, Outcome, boolean]>([
    ["no local version", ledgerWith("none", T1, false), remoteEntry("Lunch", T1), "remote", false],
    ["newer remote", ledgerWith("entry", T1, true), remoteEntry("Dinner", T2), "remote", false],
    [
      "same time, other content",
      ledgerWith("entry", T1, false),
      remoteEntry("Dinner", T1),
      "remote",
      false,
    ],
    [
      "same time, other content, pending",
      ledgerWith("entry", T1, true),
      remoteEntry("Dinner", T1),
      "local",
      true,
    ],
    [
      "same time and content, pending",
      ledgerWith("entry", T1, true),
      remoteEntry("Lunch", T1),
      "unchanged",
      true,
    ],
    [
      "same time and content",
      ledgerWith("entry", T1, false),
      remoteEntry("Lunch", T1),
      "unchanged",
      false,
    ],
    [
      "older remote",
      ledgerWith("entry", T2, false, "Dinner"),
      remoteEntry("Lunch", T1),
      "local",
      true,
    ],
    [
      "older remote, pending",
      ledgerWith("entry", T2, true, "Dinner"),
      remoteEntry("Lunch", T1),
      "unchanged",
      true,
    ],
    [
      "newer remote tombstone",
      ledgerWith("entry", T1, false),
      ledgerTombstoneRow(ID, T2),
      "remote",
      false,
    ],
    [
      "equal tombstones",
      ledgerWith("tombstone", T1, true),
      ledgerTombstoneRow(ID, T1),
      "unchanged",
      true,
    ],
  ])("%s", (_name, ledger, row, outcome, pendingAfter) => {
    const result = mergeLedgerRows(ledger, [row]);
    expect(result.data.pending[ID] === true).toBe(pendingAfter);
    expect(result.toPush.map((pushed) => pushed.id)).toEqual(pendingAfter ? [ID] : []);
    if (outcome === "unchanged") {
      expect(result.changed).toBe(false);
      expect(result.data).toBe(ledger);
    }
    const remoteAt = (row as { updated_at: string }).updated_at;
    const local = result.data.entries[ID]?.updatedAt ?? result.data.cleared[ID];
    if (outcome === "remote") expect(local).toBe(remoteAt);
    if (outcome === "local")
      expect(local).toBe((ledger.entries[ID] ?? { updatedAt: ledger.cleared[ID] }).updatedAt);
  });

  it("keeps the newest of several rows of one id and ignores unreadable rows", () => {
    const result = mergeLedgerRows(EMPTY_EXPENSE_LEDGER, [
      remoteEntry("Old", T1),
      remoteEntry("New", T2),
      { ...remoteEntry("Same time", T2) },
      { id: "nope", updated_at: T2 },
      { ...remoteEntry("Bad", T2), id: "1b8f6c1e-2d3a-4b5c-8d9e-0f1a2b3c4d5e", amount_minor: -5 },
      {
        ...remoteEntry("Text amount", T1),
        id: "2b8f6c1e-2d3a-4b5c-8d9e-0f1a2b3c4d5e",
        amount_minor: "990",
      },
    ]);
    expect(result.data.entries[ID].title).toBe("New");
    expect(result.data.entries["2b8f6c1e-2d3a-4b5c-8d9e-0f1a2b3c4d5e"].amountMinor).toBe(990);
    expect(Object.keys(result.data.entries)).toHaveLength(2);
  });

  it("clears only marks whose echoed version matches", () => {
    const ledger = ledgerWith("entry", T2, true);
    expect(clearEchoedPending(ledger, [{ id: ID, updated_at: T1 }])).toBe(ledger);
    expect(
      clearEchoedPending(ledger, [{ id: ID, updated_at: "2024-05-02T14:00:00+02:00" }]).pending,
    ).toEqual({});
  });

  it("moves the cursor forward only", () => {
    const ledger = setLedgerCloudCursor(EMPTY_EXPENSE_LEDGER, "u1", T2);
    expect(setLedgerCloudCursor(ledger, "u1", T1)).toBe(ledger);
    expect(setLedgerCloudCursor(ledger, "u1", "bad")).toBe(ledger);
    expect(setLedgerCloudCursor(ledger, "u2", T1).cloud).toEqual({ userId: "u2", syncedAt: T1 });
  });
});

describe("runLedgerSyncPass", () => {
  function fakeClient(rows: unknown[]) {
    const calls: { fetched: (string | null)[]; sent: ExpenseUploadRow[][] } = {
      fetched: [],
      sent: [],
    };
    return {
      calls,
      client: {
        fetchExpenseRows: async (cursor: string | null) => {
          calls.fetched.push(cursor);
          return rows;
        },
        upsertExpenseRows: async (sent: ExpenseUploadRow[]) => {
          calls.sent.push(sent);
          return sent.map((row) => ({ ...row, synced_at: "2024-06-01T00:00:00Z" }));
        },
      },
    };
  }

  it("fetches from the cursor, sends pending rows with the user and clears their marks", async () => {
    const start = setLedgerCloudCursor(ledgerWith("entry", T2, true, "Dinner"), "u1", T1);
    const { client, calls } = fakeClient([
      { ...remoteEntry("Lunch", T1), synced_at: "2024-05-03T00:00:00.000Z" },
    ]);
    const result = await runLedgerSyncPass(start, client, "u1");
    expect(calls.fetched).toEqual([T1]);
    expect(calls.sent[0]).toMatchObject([
      { id: ID, user_id: "u1", title: "Dinner", deleted_at: null },
    ]);
    expect(result.pending).toEqual({});
    expect(result.entries[ID].title).toBe("Dinner");
    expect(result.cloud).toEqual({ userId: "u1", syncedAt: "2024-05-03T00:00:00.000Z" });
  });

  it("does not use another user's cursor and sends nothing when nothing is pending", async () => {
    const start = setLedgerCloudCursor(EMPTY_EXPENSE_LEDGER, "u1", T2);
    const { client, calls } = fakeClient([]);
    const result = await runLedgerSyncPass(start, client, "u2");
    expect(calls.fetched).toEqual([null]);
    expect(calls.sent).toEqual([]);
    expect(result).toBe(start);
  });

  it("stores nothing when the upload fails, so the rows are sent again", async () => {
    const start = ledgerWith("entry", T1, true);
    const client = {
      fetchExpenseRows: async () => [],
      upsertExpenseRows: async () => {
        throw new Error("network");
      },
    };
    await expect(runLedgerSyncPass(start, client, "u1")).rejects.toThrow("network");
    expect(start.pending).toEqual({ [ID]: true });
  });
});

describe("adoptSyncedLedger", () => {
  it("keeps an edit made while the pass ran and clears marks of versions the pass sent", async () => {
    const OTHER = "1b8f6c1e-2d3a-4b5c-8d9e-0f1a2b3c4d5e";
    const before = ledgerWith("entry", T1, true);
    const synced = clearEchoedPending(setLedgerCloudCursor(before, "u1", T2), [
      { id: ID, updated_at: T1 },
    ]);
    const meanwhile = buildLedger({
      ...before,
      entries: { ...before.entries, [OTHER]: { ...localEntry("New", T2), id: OTHER } },
      pending: { ...before.pending, [OTHER]: true },
    });
    const result = adoptSyncedLedger(meanwhile, synced);
    expect(result.pending).toEqual({ [OTHER]: true });
    expect(Object.keys(result.entries).sort()).toEqual([ID, OTHER]);
    expect(result.cloud).toEqual({ userId: "u1", syncedAt: T2 });
  });
});
