import { describe, expect, it } from "vitest";
import { createWorkspace } from "../../tasks/workspace";
import type { Account, Workspace } from "../../tasks/workspaceTypes";
import {
  applyRemoteDocument,
  documentKey,
  isReadableRecordKey,
  isValidDocument,
  localDocuments,
} from "./accountDocuments";
import { applyCloudPreferences } from "./preferenceDocuments";

const OWNER = "supabase:11111111-2222-3333-4444-555555555555";

function signedIn(account: Partial<Account> = {}): Workspace {
  const workspace = createWorkspace();
  return {
    ...workspace,
    owner: OWNER,
    accounts: { [OWNER]: { ...workspace.accounts.guest, ...account } },
  };
}

const current = (workspace: Workspace) => workspace.accounts[workspace.owner];

describe("local documents", () => {
  it("a default workspace gives the default settings documents and no model tier", () => {
    const documents = localDocuments(signedIn());
    const preferences = Object.fromEntries(
      [...documents]
        .filter(([key]) => key.startsWith("preferences\u0000"))
        .map(([key, value]) => [key.slice("preferences\u0000".length), value]),
    );
    expect(preferences).toEqual({
      themeMode: "system",
      interfaceLocale: "zh-TW",
      notificationsEnabled: false,
      dorvoAssistant: {
        mode: "confirm",
        permissions: { create: false, update: false, complete: false, delete: false },
      },
      periodLog: { records: [], sectionHidden: false },
      periodSettings: expect.any(Object),
    });
    expect([...documents.keys()].every((key) => key.startsWith("preferences\u0000"))).toBe(true);
  });

  it("derives conversations, Today orders, parcel history and pass-through preferences", () => {
    const documents = localDocuments(
      signedIn({
        chats: [
          {
            id: "c1",
            title: "T",
            messages: [{ id: "m", role: "user", content: "a  b", createdAt: "2030-01-01" }],
            updatedAt: "2030-01-01",
          },
        ] as never,
        todayTaskOrders: { "2030-01-02": ["x", "x", "y"] },
        desktopParcelLedger: {
          entries: {
            p1: {
              taskId: "p1",
              createdAt: "c",
              date: "2030-01-03",
              count: 1,
              shared: false,
              archived: true,
            },
            p2: {
              taskId: "p2",
              createdAt: "c",
              date: "2030-01-03",
              count: 1,
              shared: true,
              archived: true,
            },
          },
          retired: { p9: "2030-01-04T00:00:00.000Z" },
        },
        cloudPreferences: { anniversaries: [1], unknownKey: 2 },
      }),
    );
    expect(documents.get(documentKey("dorvo", "c1"))).toMatchObject({
      preview: "a b",
      messageCount: 1,
    });
    expect(documents.get(documentKey("today-order", "2030-01-02"))).toEqual(["x", "y"]);
    expect(documents.has(documentKey("parcel-history", 'entry:["p1","c"]'))).toBe(true);
    expect(documents.has(documentKey("parcel-history", 'entry:["p2","c"]'))).toBe(false);
    expect(documents.get(documentKey("parcel-history", "retired:p9"))).toEqual({
      kind: "retired",
      taskId: "p9",
      at: "2030-01-04T00:00:00.000Z",
    });
    expect(documents.get(documentKey("preferences", "anniversaries"))).toEqual([1]);
    expect(documents.has(documentKey("preferences", "unknownKey"))).toBe(false);
  });

  it("refuses a damaged parcel ledger and a damaged Today order", () => {
    expect(() => localDocuments(signedIn({ desktopParcelLedger: { entries: [] } }))).toThrow(
      "Invalid parcel history ledger",
    );
    expect(() => localDocuments(signedIn({ todayTaskOrders: { "2030-01-02": [" "] } }))).toThrow(
      "invalid-today-order",
    );
  });
});

describe("record keys", () => {
  it.each<[string, string, unknown, boolean]>([
    ["a key of 1,024 characters", "preferences", "k".repeat(1024), true],
    ["a key of 1,025 characters", "preferences", "k".repeat(1025), false],
    ["an empty key", "preferences", "", false],
    ["a key with a line feed", "dorvo", "a\nb", false],
    ["a real day", "today-order", "2028-02-29", true],
    ["the 30th of February", "today-order", "2030-02-30", false],
    ["an entry key as written by JSON", "parcel-history", 'entry:["t","c"]', true],
    ["an entry key with a space", "parcel-history", 'entry:["t", "c"]', false],
  ])("%s is readable: %s", (_, collection, key, readable) => {
    expect(isReadableRecordKey(collection, key)).toBe(readable);
  });
});

describe("remote documents written into the workspace", () => {
  it.each<[string, string, string, unknown, (workspace: Workspace) => unknown, unknown]>([
    ["a theme", "preferences", "themeMode", "dark", (w) => w.settings.theme, "dark"],
    ["a deleted theme", "preferences", "themeMode", null, (w) => w.settings.theme, "system"],
    [
      "assistant settings",
      "preferences",
      "dorvoAssistant",
      { mode: "auto", permissions: { create: true, update: false, complete: true, delete: false } },
      (w) => [w.settings.assistantPermissions, current(w).assistantPermissions],
      [
        { add: true, edit: false, complete: true, delete: false, confirm: false },
        { add: true, edit: false, complete: true, delete: false, confirm: false },
      ],
    ],
    [
      "a deleted model tier",
      "preferences",
      "dorvoModel",
      null,
      (w) => w.settings.dorvoModel,
      undefined,
    ],
    [
      "a period log",
      "preferences",
      "periodLog",
      { records: [], sectionHidden: true },
      (w) => [current(w).periodLog, current(w).periodSectionHidden],
      [{ records: [] }, true],
    ],
    [
      "an unknown preference",
      "preferences",
      "attachmentCloudSyncWindow",
      { days: 3 },
      (w) => (current(w).cloudPreferences as Record<string, unknown>).attachmentCloudSyncWindow,
      { days: 3 },
    ],
    [
      "a Today order",
      "today-order",
      "2030-01-02",
      ["a", "a", "b"],
      (w) => (current(w).todayTaskOrders as Record<string, unknown>)["2030-01-02"],
      ["a", "b"],
    ],
    [
      "a retirement",
      "parcel-history",
      "retired:p1",
      { kind: "retired", taskId: "p1", at: "2030-01-01T00:00:00.000Z" },
      (w) => (current(w).desktopParcelLedger as { retired: unknown }).retired,
      { p1: "2030-01-01T00:00:00.000Z" },
    ],
  ])("%s", (_, collection, key, value, read, expected) => {
    expect(read(applyRemoteDocument(signedIn(), collection, key, value))).toEqual(expected);
  });

  it.each<[string, string, unknown, string]>([
    ["preferences", "themeMode", "blue", "Invalid theme"],
    ["preferences", "notificationsEnabled", "yes", "Invalid notification preference"],
    ["preferences", "dorvoModel", "ultra", "Invalid model tier"],
    ["preferences", "periodLog", [], "Invalid cloud period log"],
    ["dorvo", "c1", { id: "other", title: "", messages: [] }, "Invalid account conversation"],
    ["today-order", "2030-02-30", null, "invalid-today-order"],
    ["assistant", "v3:thread_recent", "text", "Invalid assistant v3 thread"],
  ])("refuses %s %s", (collection, key, value, message) => {
    expect(() => applyRemoteDocument(signedIn(), collection, key, value)).toThrow(message);
  });

  it("orders conversations latest first and replaces one by id", () => {
    const chat = (id: string, updatedAt: string) => ({
      id,
      title: id,
      messages: [],
      createdAt: updatedAt,
      updatedAt,
    });
    let workspace = signedIn({ chats: [chat("old", "2030-01-01T00:00:00.000Z")] as never });
    workspace = applyRemoteDocument(
      workspace,
      "dorvo",
      "new",
      chat("new", "2030-01-05T00:00:00.000Z"),
    );
    workspace = applyRemoteDocument(workspace, "dorvo", "old", null);
    expect(current(workspace).chats.map((item) => item.id)).toEqual(["new"]);
  });

  it("adopts the account's stored settings at sign-in and ignores a damaged one", () => {
    const workspace = signedIn({
      cloudPreferences: { themeMode: "dark", interfaceLocale: "en", notificationsEnabled: "on" },
    });
    const adopted = applyCloudPreferences(workspace, OWNER);
    expect(adopted.settings).toMatchObject({ theme: "dark", locale: "en", notifications: false });
    expect(applyCloudPreferences(workspace, "supabase:missing")).toBe(workspace);
  });
});

describe("document validity", () => {
  it.each<[string, string, unknown, boolean]>([
    ["preferences", "wishlist", [], true],
    ["preferences", "wishlist", {}, false],
    ["preferences", "interfaceLocale", "x".repeat(65), false],
    ["preferences", "somethingElse", { any: 1 }, true],
    ["parcel-history", "retired:p1", { at: "2030-01-01", taskId: "p1", kind: "retired" }, false],
    ["parcel-history", "retired:p1", { kind: "retired", taskId: "p1", at: "2030-01-01" }, true],
    ["assistant", "v3:other", {}, false],
  ])("%s %s", (collection, key, value, valid) => {
    expect(isValidDocument(collection, key, value)).toBe(valid);
  });
});
