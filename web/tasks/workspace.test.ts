import { describe, expect, it } from "vitest";
import { saveTask } from "./edits/saveTask";
import { createTask } from "./taskRecord";
import { clearOrphanTimer, createAccount, createWorkspace, validateWorkspace } from "./workspace";

const now = new Date("2025-06-01T12:00:00.000Z");

function storedTask(id: string, title = "Water plants") {
  return createTask({
    id,
    title,
    createdAt: "2025-01-01T08:00:00.000Z",
    updatedAt: "2025-01-01T08:00:00.000Z",
  });
}

/** A stored document as JSON would give it back. */
function stored(edit: (doc: any) => void = () => {}): any {
  const doc: any = JSON.parse(JSON.stringify(createWorkspace("en")));
  doc.accounts.guest.tasks = [storedTask("t1")];
  edit(doc);
  return doc;
}

function codeOf(value: unknown): string {
  try {
    validateWorkspace(value, now);
    return "valid";
  } catch (error) {
    return (error as Error).message;
  }
}

describe("validateWorkspace refusals", () => {
  it.each<[string, unknown, string]>([
    ["a list", [], "invalid-workspace"],
    ["version 1", stored((d) => (d.version = 1)), "invalid-workspace"],
    ["an owner without account", stored((d) => (d.owner = "supabase:u1")), "invalid-workspace"],
    ["accounts as a list", stored((d) => (d.accounts = [])), "invalid-workspace"],
    ["a theme of blue", stored((d) => (d.settings.theme = "blue")), "invalid-workspace"],
    ["a missing locale", stored((d) => delete d.settings.locale), "invalid-workspace"],
    [
      "a missing notifications setting",
      stored((d) => delete d.settings.notifications),
      "invalid-settings",
    ],
    [
      "permissions without confirm",
      stored((d) => delete d.settings.assistantPermissions.confirm),
      "invalid-settings",
    ],
    [
      "tasks that are not a list",
      stored((d) => (d.accounts.guest.tasks = {})),
      "invalid-workspace",
    ],
    [
      "20,001 tasks in another account",
      stored((d) => (d.accounts["supabase:u1"] = { tasks: new Array(20_001).fill(null) })),
      "invalid-workspace",
    ],
    [
      "an account's consent of yes",
      stored((d) => (d.accounts.guest.aiConsent = "yes")),
      "invalid-account-settings",
    ],
    [
      "an account's partial permissions",
      stored((d) => (d.accounts.guest.assistantPermissions = { add: true })),
      "invalid-account-settings",
    ],
  ])("refuses %s", (_, value, code) => {
    expect(codeOf(value)).toBe(code);
  });

  it("changes nothing in a document it refuses", () => {
    const doc = stored((d) => {
      d.accounts.guest.tasks.push({ broken: true });
      d.accounts.other = { tasks: [], aiConsent: "yes" };
    });
    const before = JSON.stringify(doc);
    expect(codeOf(doc)).toBe("invalid-account-settings");
    expect(JSON.stringify(doc)).toBe(before);
  });
});

describe("validateWorkspace repairs", () => {
  it("answers the same document, changed in place, and keeps the stored key member", () => {
    const doc = stored((d) => (d.accounts.guest.ownDeepSeekKey = "sk-stored"));
    expect(validateWorkspace(doc, now)).toBe(doc);
    expect(doc.accounts.guest.ownDeepSeekKey).toBe("sk-stored");
    expect(createAccount()).not.toHaveProperty("ownDeepSeekKey");
  });

  it("keeps the first of two tasks with one id and puts the second, as read, in quarantine", () => {
    const second = { ...storedTask("t1", "Second copy"), priority: 140 };
    const broken = { id: "t2", title: " " };
    const doc = stored((d) => d.accounts.guest.tasks.push(second, broken));
    validateWorkspace(doc, now);
    expect(doc.accounts.guest.tasks.map((task: any) => task.title)).toEqual(["Water plants"]);
    expect(doc.accounts.guest.quarantinedTasks).toEqual([second, broken]);
    expect(doc.accounts.guest.quarantinedTasks[0]).toBe(second);
  });

  it("repairs tasks as it loads them", () => {
    const doc = stored((d) => (d.accounts.guest.tasks[0].priority = 140));
    expect(validateWorkspace(doc, now).accounts.guest.tasks[0].priority).toBe(100);
  });

  it("keeps only the latest 500 unusable tasks over several starts", () => {
    const bad = (from: number) => Array.from({ length: 300 }, (_, i) => ({ id: `bad${from + i}` }));
    const doc = stored((d) => d.accounts.guest.tasks.push(...bad(0)));
    validateWorkspace(doc, now);
    doc.accounts.guest.tasks.push(...bad(300));
    validateWorkspace(doc, now);
    const quarantined = doc.accounts.guest.quarantinedTasks;
    expect([quarantined.length, quarantined[0].id, quarantined[499].id]).toEqual([
      500,
      "bad100",
      "bad599",
    ]);
  });

  it("cuts tombstone times to milliseconds, dates unreadable ones at the epoch and drops empty keys", () => {
    const doc = stored(
      (d) =>
        (d.accounts.guest.deleted = {
          a: "2025-01-01T10:00:00.123456Z",
          b: "yesterday",
          "": "2025-01-01",
        }),
    );
    validateWorkspace(doc, now);
    expect(doc.accounts.guest.deleted).toEqual({
      a: "2025-01-01T10:00:00.123Z",
      b: "1970-01-01T00:00:00.000Z",
    });
  });

  it.each(["__proto__", "constructor", "toString", "hasOwnProperty"])(
    "keeps the tombstone of the task id %s through a reload, so the id stays deleted",
    (id) => {
      const text = JSON.stringify(stored()).replace(
        '"deleted":{}',
        `"deleted":{"${id}":"2025-01-01T10:00:00.000Z"}`,
      );
      const doc = validateWorkspace(JSON.parse(text), now);
      expect(Object.keys(doc.accounts.guest.deleted)).toEqual([id]);
      const reloaded = validateWorkspace(JSON.parse(JSON.stringify(doc)), now);
      expect(Object.hasOwn(reloaded.accounts.guest.deleted, id)).toBe(true);
      expect(() => saveTask(reloaded.accounts.guest, createTask({ id, title: "Back" }))).toThrow(
        "deleted-task-id",
      );
    },
  );

  it("keeps only valid mood entries and supplies a missing list", () => {
    const mood = {
      id: "m1",
      day: "2025-03-01",
      mood: "happy",
      note: "",
      createdAt: "2025-03-01T10:00:00.123456Z",
    };
    const doc = stored((d) => {
      d.accounts.guest.moodEntries = [
        mood,
        { ...mood, id: "m2", day: "2025-02-30" },
        { ...mood, id: "m3", note: undefined },
      ];
      d.accounts.other = { tasks: [] };
    });
    validateWorkspace(doc, now);
    expect(doc.accounts.guest.moodEntries).toEqual([
      { ...mood, createdAt: "2025-03-01T10:00:00.123Z" },
    ]);
    expect(doc.accounts.other.moodEntries).toEqual([]);
  });

  it("drops a timer whose task is gone or whose remaining time exceeds its length", () => {
    const timer = {
      owner: "guest",
      taskId: "t1",
      durationMs: 1_500_000,
      remainingMs: 600_000,
      endsAt: null,
    };
    expect(
      validateWorkspace(
        stored((d) => (d.timer = timer)),
        now,
      ).timer,
    ).toEqual(timer);
    expect(
      validateWorkspace(
        stored((d) => (d.timer = { ...timer, taskId: "gone" })),
        now,
      ).timer,
    ).toBeNull();
    expect(
      validateWorkspace(
        stored((d) => (d.timer = { ...timer, remainingMs: 1_600_000 })),
        now,
      ).timer,
    ).toBeNull();
    expect(
      validateWorkspace(
        stored((d) => (d.timer = { ...timer, occurrenceDay: "2025-3-01" })),
        now,
      ).timer,
    ).toBeNull();
  });

  it("normalises lunar, period and section members", () => {
    const doc = stored((d) => {
      Object.assign(d.accounts.guest, {
        calendarLunarDates: "yes",
        periodLog: [{ start: "2025-01-01" }],
        periodSettings: { reminderDaysBefore: 9 },
        periodSectionHidden: "yes",
      });
    });
    const account = validateWorkspace(doc, now).accounts.guest;
    expect(account.calendarLunarDates).toBeUndefined();
    expect(account.periodLog).toEqual({ records: [] });
    expect(account.periodSettings?.reminderDaysBefore).toBe(2);
    expect(account.periodSectionHidden).toBe(false);
  });
});

describe("chats on load", () => {
  const message = (id: string) => ({
    id,
    role: "user",
    content: "hi",
    createdAt: "2025-01-01T10:00:00Z",
  });
  const chat = (id: string) => ({
    id,
    title: "Plans",
    messages: [message("m1")],
    updatedAt: "2025-01-01T10:00:00Z",
  });

  it("keeps valid messages of a damaged chat and quarantines damaged chats with repair keys", () => {
    const damaged = {
      ...chat("c2"),
      messages: [message("m1"), { ...message("m2"), role: "system" }],
    };
    const unusable = { title: "No id", messages: [], updatedAt: "2025-01-01T10:00:00Z" };
    const doc = stored((d) => {
      d.accounts.guest.chats = [chat("c1"), damaged, unusable];
      d.accounts.guest.chatRepairKeys = ["c0", 7, "c2"];
    });
    const account = validateWorkspace(doc, now).accounts.guest;
    expect(account.chats.map((c) => [c.id, c.messages.length])).toEqual([
      ["c1", 1],
      ["c2", 1],
    ]);
    expect(account.quarantinedChats).toEqual([damaged, unusable]);
    expect(account.chatRepairKeys).toEqual(["c0", "c2", "__unknown__"]);
  });

  it("asks the cloud for the journal's chats when the chat list itself is lost", () => {
    const doc = stored((d) => {
      d.accounts.guest.chats = "lost";
      d.accounts.guest.accountBackup = {
        version: 1,
        sequence: 2,
        baseline: {
          "dorvo\u0000c1": { revision: 1, value: {} },
          "dorvo\u0000c2": { revision: 1, value: {} },
          "preferences\u0000themeMode": { revision: 1, value: "dark" },
        },
        dirty: { "dorvo\u0000c2": { value: null, baseRevision: 1, sequence: 2 } },
        initial: {},
      };
    });
    const account = validateWorkspace(doc, now).accounts.guest;
    expect(account.chatRepairKeys).toEqual(["c1"]);
    expect(account.chats).toEqual([]);
  });
});

describe("clearOrphanTimer", () => {
  it("clears a timer whose task left its owner's account and otherwise answers the same document", () => {
    const doc = validateWorkspace(
      stored(
        (d) =>
          (d.timer = {
            owner: "guest",
            taskId: "t1",
            durationMs: 60_000,
            remainingMs: 0,
            endsAt: 1,
          }),
      ),
      now,
    );
    expect(clearOrphanTimer(doc)).toBe(doc);
    const emptied = { ...doc, accounts: { guest: { ...doc.accounts.guest, tasks: [] } } };
    expect(clearOrphanTimer(emptied).timer).toBeNull();
  });
});
