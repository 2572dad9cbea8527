import { describe, expect, it } from "vitest";
import { normalizeExpenseLedger } from "../../money/ledger";
import { normalizeDiaryJournal, setDiaryEntry } from "../../trackers/diary/diaryJournal";
import { ownerKey } from "../cloudHelpers";
import { USER_ID, type FakeCloud } from "../testing/fakeCloud";
import { requestLines, signedInSync } from "../testing/fakeSync";
import { diaryPass, expensePass } from "./syncPasses";

const OWNER = ownerKey(USER_ID);
const table = (fake: FakeCloud, name: string) =>
  requestLines(fake.sent).filter((line) => line.includes(`/rest/v1/${name}`));

function expenseRow(index: number, syncedAt: string) {
  return {
    id: `00000000-0000-4000-8000-${String(index).padStart(12, "0")}`,
    day: "2026-03-01",
    minute: null,
    direction: "expense",
    amount_minor: 100,
    currency: "TWD",
    category: "food",
    title: `Row ${index}`,
    note: null,
    source: "manual",
    task_id: null,
    created_at: "2026-03-01T02:00:00+00:00",
    updated_at: "2026-03-01T02:00:00+00:00",
    deleted_at: null,
    synced_at: syncedAt,
  };
}

describe("diary and expense passes", () => {
  it("switches the diary off after a 404 while the expense pass still runs", async () => {
    const fake = await signedInSync({ syncPasses: [diaryPass, expensePass] });
    fake.route((request) =>
      request.url.includes("/rest/v1/diary_entries") ? { status: 404, body: {} } : undefined,
    );
    await fake.cloud.sync();
    await fake.cloud.sync();
    expect(table(fake, "diary_entries")).toHaveLength(1);
    expect(table(fake, "expense_entries")).toHaveLength(2);
    expect(fake.cloud.getSnapshot()).toMatchObject({ sync: "idle", error: null });
  });

  it("shows a failing diary exchange as an unfinished run and keeps the data", async () => {
    const fake = await signedInSync({ syncPasses: [diaryPass, expensePass] });
    fake.store.update((workspace) => ({
      ...workspace,
      accounts: {
        ...workspace.accounts,
        [OWNER]: {
          ...workspace.accounts[OWNER],
          diaryJournal: setDiaryEntry({ entries: {} }, "2026-05-01", "Kept"),
        },
      },
    }));
    fake.route((request) =>
      request.url.includes("/rest/v1/diary_entries") ? { status: 503, body: {} } : undefined,
    );
    await expect(fake.cloud.sync()).rejects.toMatchObject({ code: "server" });
    expect(fake.cloud.getSnapshot()).toMatchObject({ sync: "error", error: "server" });
    expect(table(fake, "expense_entries")).toHaveLength(1);
    const journal = normalizeDiaryJournal(
      fake.store.getSnapshot().data.accounts[OWNER].diaryJournal,
    );
    expect(journal.entries["2026-05-01"]).toMatchObject({ text: "Kept" });
    expect(journal.entries["2026-05-01"].lastSyncedAt).toBeUndefined();
  });

  it("works off a backlog: after a full page the cursor is the newest row read, without overlap", async () => {
    const fake = await signedInSync({ syncPasses: [expensePass] });
    const first = Array.from({ length: 500 }, (_, index) =>
      expenseRow(index, `2026-05-04T08:00:00.${String(index).padStart(3, "0")}123+00:00`),
    );
    const second = [expenseRow(600, "2026-05-04T08:00:01.000001+00:00")];
    fake.route((request) =>
      request.url.includes("/rest/v1/expense_entries") && request.method === "GET"
        ? { status: 200, body: request.url.includes("synced_at=gt.") ? second : first }
        : undefined,
    );
    await fake.cloud.sync();
    const ledger = () =>
      normalizeExpenseLedger(fake.store.getSnapshot().data.accounts[OWNER].expenseLedger);
    expect(ledger().cloud).toEqual({ userId: USER_ID, syncedAt: "2026-05-04T08:00:00.499Z" });
    await fake.cloud.sync();
    const reads = table(fake, "expense_entries");
    expect(reads[1]).toContain("&synced_at=gt.2026-05-04T08:00:00.499Z&");
    expect(Object.keys(ledger().entries)).toHaveLength(501);
    await fake.cloud.sync();
    // A page that was not full: the next read overlaps by two minutes again.
    expect(table(fake, "expense_entries")[2]).toContain("&synced_at=gt.2026-05-04T07:58:01.000Z&");
  });

  it("sends nothing when no diary day is waiting", async () => {
    const fake = await signedInSync({ syncPasses: [diaryPass] });
    await fake.cloud.sync();
    expect(table(fake, "diary_entries").map((line) => line.split(" ")[0])).toEqual(["GET"]);
  });
});
