import { describe, expect, it } from "vitest";
import { createWorkspace } from "../../tasks/workspace";
import type { Account, Workspace } from "../../tasks/workspaceTypes";
import { createBackupJournal, type BackupJournal } from "../backupJournal";
import { PHONE_DRAFT_KEYS, setTaskDraft } from "../drafts/taskDrafts";
import { recordLocalChanges, startBackupJournal } from "./localChanges";
import { createTask } from "../../tasks/taskRecord";

const OWNER = "supabase:11111111-2222-3333-4444-555555555555";
const THEME = "preferences\u0000themeMode";

function signedIn(account: Partial<Account> = {}, owner = OWNER): Workspace {
  const workspace = createWorkspace();
  return {
    ...workspace,
    owner,
    accounts: { [owner]: { ...workspace.accounts.guest, ...account } },
  };
}

const withTheme = (workspace: Workspace, theme: "light" | "dark" | "system"): Workspace => ({
  ...workspace,
  settings: { ...workspace.settings, theme },
});

const journalOf = (workspace: Workspace) => workspace.accounts[workspace.owner].accountBackup!;

const journal = (members: Partial<BackupJournal>): BackupJournal => ({
  ...createBackupJournal(),
  ...members,
});

describe("recording local changes", () => {
  it("records a changed document on the baseline's revision and mirrors the settings", () => {
    const before = signedIn({
      accountBackup: journal({
        sequence: 4,
        baseline: { [THEME]: { revision: 3, value: "system" } },
      }),
    });
    const after = recordLocalChanges(before, withTheme(before, "dark"));
    expect(journalOf(after).dirty[THEME]).toEqual({ value: "dark", baseRevision: 3, sequence: 5 });
    expect(after.accounts[OWNER].cloudPreferences).toMatchObject({ themeMode: "dark" });
  });

  it("an edit back to the baseline value settles the dirty entry", () => {
    const before = signedIn({
      accountBackup: journal({
        baseline: { [THEME]: { revision: 3, value: "system" } },
        dirty: { [THEME]: { value: "dark", baseRevision: 3, sequence: 1 } },
        initial: { [THEME]: "dark" },
      }),
    });
    const after = recordLocalChanges(withTheme(before, "dark"), before);
    expect(journalOf(after).dirty).toEqual({});
    expect(journalOf(after).initial).toEqual({});
  });

  it.each<[string, (before: Workspace) => [Workspace, Workspace]]>([
    ["a guest's change", () => [signedIn({}, "guest"), withTheme(signedIn({}, "guest"), "dark")]],
    ["a change of owner", (before) => [before, { ...withTheme(before, "dark"), owner: "guest" }]],
    [
      "an update that replaced the journal itself",
      (before) => {
        const next = withTheme(before, "dark");
        const account = { ...next.accounts[OWNER], accountBackup: createBackupJournal() };
        return [before, { ...next, accounts: { [OWNER]: account } }];
      },
    ],
  ])("leaves %s unrecorded", (_, make) => {
    const [previous, next] = make(signedIn({ accountBackup: createBackupJournal() }));
    expect(recordLocalChanges(previous, next)).toBe(next);
  });

  it("starts a journal that takes the documents existing before the first change", () => {
    const before = withTheme(signedIn({ todayTaskOrders: { "2030-01-01": ["a"] } }), "light");
    const after = recordLocalChanges(before, withTheme(before, "dark"));
    expect(journalOf(after).initial).toEqual({ "today-order\u00002030-01-01": ["a"] });
    expect(journalOf(after).dirty[THEME]).toMatchObject({ value: "dark", baseRevision: 0 });
  });

  it("a cleared add draft becomes two deletions", () => {
    const draftTask = { ...createTask({ title: "Draft" }), taskType: "once" as const };
    const account = setTaskDraft(signedIn().accounts[OWNER], "add", { task: draftTask });
    const before = signedIn({ ...account, accountBackup: createBackupJournal() });
    const cleared = signedIn({
      ...setTaskDraft(account, "add", null),
      accountBackup: journalOf(before),
    });
    const dirty = journalOf(recordLocalChanges(before, cleared)).dirty;
    expect(dirty[`drafts\u0000${PHONE_DRAFT_KEYS.add}`]?.value).toBeNull();
    expect(dirty["desktop\u0000task-draft:add"]?.value).toBeNull();
  });

  it("a journal for a linked device keeps only documents that differ from a fresh workspace", () => {
    const initial = startBackupJournal(withTheme(signedIn(), "dark"), true).initial;
    expect(initial).toEqual({ [THEME]: "dark" });
    expect(startBackupJournal(withTheme(signedIn(), "dark"), false).initial).toEqual({});
  });

  it("refuses a damaged journal", () => {
    const before = signedIn({ accountBackup: { version: 2 } as never });
    expect(() => recordLocalChanges(before, withTheme(before, "dark"))).toThrow(
      "Invalid desktop backup journal",
    );
  });
});
