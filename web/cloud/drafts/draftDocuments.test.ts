import { describe, expect, it } from "vitest";
import type { Task } from "../../tasks/taskTypes";
import type { Account } from "../../tasks/workspaceTypes";
import {
  applyRemoteDraftDocument,
  draftDocuments,
  draftTasksForAttachmentBackup,
  parseDesktopDraftDocument,
} from "./draftDocuments";
import {
  emptyPhoneForm,
  phoneFormFromDraft,
  taskFromPhoneForm,
  validatePhoneDraftForm,
  type PhoneDraftForm,
} from "./phoneDraftForms";
import { PHONE_DRAFT_KEYS, phoneDraftTaskId, readDraftSyncCache, setTaskDraft } from "./taskDrafts";

const OWNER = "supabase:11111111-2222-3333-4444-555555555555";
const HOME = PHONE_DRAFT_KEYS.add;

const task = (members: Partial<Task> = {}): Task => ({
  id: "draft-1",
  title: "Buy milk",
  note: "",
  category: "",
  priority: 50,
  estimatedMinutes: 0,
  taskType: "once",
  taskCategory: "one_time",
  isCompleted: false,
  completedDates: [],
  createdAt: "2030-01-10T09:00:00.000Z",
  ...members,
});

const account = (members: Partial<Account> = {}): Account => ({
  tasks: [],
  deleted: {},
  chats: [],
  moodEntries: [],
  ...members,
});

const attachment = (id: string, relativePath: string) => ({
  id,
  kind: "photo",
  relativePath,
  fileName: `${id}.jpg`,
  mimeType: "image/jpeg",
  byteSize: 10,
  createdAt: "2030-01-10T09:00:00.000Z",
});

const form = (members: PhoneDraftForm = {}): PhoneDraftForm => ({
  ...emptyPhoneForm(task()),
  title: "Phone title",
  ...members,
});

describe("phone draft forms", () => {
  it("turns an empty shopping text into one empty item and back", () => {
    const made = taskFromPhoneForm(form({ shoppingItems: "" }), OWNER, task());
    expect(made.shoppingItems).toEqual([""]);
    expect(phoneFormFromDraft({ task: made }, OWNER).shoppingItems).toBe("");
  });

  it("carries the recurrence only while the form repeats", () => {
    const repeating = form({ recurrenceEnabled: true, recurrenceFrequency: "daily" });
    expect(taskFromPhoneForm(repeating, OWNER, task()).recurrenceFrequency).toBe("daily");
    const base = task({ recurrenceFrequency: "weekly", recurringDays: [1] });
    const plain = taskFromPhoneForm(form(), OWNER, base);
    expect(plain.recurrenceFrequency).toBeUndefined();
    expect(plain.recurringDays).toBeUndefined();
  });

  it("a desktop change of the deadline rewrites only the deadline of the phone's form", () => {
    const previous = form({ note: "from phone", phoneOnly: { screen: 3 }, deadline: "" });
    const draftTask = taskFromPhoneForm(previous, OWNER, task());
    const edited = { ...draftTask, deadline: "2030-02-01T10:00:00.000Z" };
    const next = phoneFormFromDraft({ task: edited }, OWNER, previous);
    expect(next).toEqual({ ...previous, deadline: "2030-02-01T10:00:00.000Z" });
  });

  it("gives attachments phone paths, keeping a path the form already had", () => {
    const kept = attachment("a1", "$account/phone-task/a1");
    const draftTask = task({
      attachments: [
        attachment("a1", `desktop/${OWNER}/draft-1/a1`),
        attachment("a2", `desktop/${OWNER}/draft-1/a2`),
      ] as never,
    });
    const next = phoneFormFromDraft({ task: draftTask }, OWNER, form({ attachments: [kept] }));
    expect((next.attachments as { relativePath: string }[]).map((a) => a.relativePath)).toEqual([
      "$account/phone-task/a1",
      "$account/draft-1/a2",
    ]);
  });

  it.each<[string, PhoneDraftForm, string]>([
    ["a missing text", { title: undefined }, "Invalid phone task draft"],
    ["an unknown template", { template: "party" }, "Invalid phone task draft"],
    ["a weekday out of range", { recurringDays: [7] }, "Invalid phone task draft"],
    [
      "an attachment with a desktop path",
      { attachments: [attachment("a1", "desktop/x/y/a1")] },
      "Invalid phone task draft",
    ],
    [
      "an attachment path with a parent segment",
      { attachments: [attachment("a1", "$account/../a1")] },
      "Invalid phone task draft",
    ],
    [
      "an attachment id with a slash",
      { attachments: [attachment("a/1", "$account/t/a1")] },
      "Invalid phone task draft",
    ],
    ["a structure that is a list", { structure: [] }, "Invalid phone draft structure"],
    ["a form too large", { note: "x".repeat(1_000_001) }, "Invalid phone task draft"],
  ])("refuses %s", (_, members, message) => {
    expect(() => validatePhoneDraftForm(form(members))).toThrow(message);
  });
});

describe("draft documents", () => {
  const withDraft = (extra: Partial<Account> = {}) =>
    setTaskDraft(account(extra), "add", {
      task: task(),
      candidates: [task({ id: "c1", title: "Candidate" })],
      pickedIds: ["c1"],
      sourceText: "milk and bread",
    });

  it("a title-only change on the phone keeps the candidates, picks and source text", () => {
    const local = withDraft();
    const [phone] = draftDocuments(local, OWNER);
    const changed = { ...(phone.value as PhoneDraftForm), title: "Buy oat milk" };
    const applied = applyRemoteDraftDocument(local, OWNER, "drafts", HOME, changed);
    const draft = (applied.taskDrafts as Record<string, any>).add;
    expect(draft.task.title).toBe("Buy oat milk");
    expect(draft.task.id).toBe("draft-1");
    expect(draft.candidates.map((c: Task) => c.id)).toEqual(["c1"]);
    expect(draft.pickedIds).toEqual(["c1"]);
    expect(draft.sourceText).toBe("milk and bread");
  });

  it("clearing the add draft drops its form and document and marks the form deleted", () => {
    const local = withDraft();
    const synced = draftDocuments(local, OWNER).reduce(
      (current, document) =>
        applyRemoteDraftDocument(current, OWNER, document.collection, document.key, document.value),
      local,
    );
    expect(draftDocuments(synced, OWNER).map((d) => d.key)).toEqual([HOME, "task-draft:add"]);
    const cleared = setTaskDraft(synced, "add", null);
    expect(draftDocuments(cleared, OWNER)).toEqual([]);
    expect(readDraftSyncCache(cleared).deletedPhone).toEqual({ [HOME]: true });
    // A new form from the phone restores the slot and lifts the mark.
    const restored = applyRemoteDraftDocument(cleared, OWNER, "drafts", HOME, form());
    expect((restored.taskDrafts as Record<string, any>).add.task.title).toBe("Phone title");
    expect((restored.taskDrafts as Record<string, any>).add.task.id).toBe(phoneDraftTaskId(HOME));
    expect(readDraftSyncCache(restored).deletedPhone).toEqual({});
  });

  it("the calendar draft has no phone form and travels to other desktops as it is", () => {
    const local = setTaskDraft(account(), "calendar", { task: task({ id: "cal-1" }) });
    const documents = draftDocuments(local, OWNER);
    expect(documents.map((d) => [d.collection, d.key])).toEqual([
      ["desktop", "task-draft:calendar"],
    ]);
    const other = applyRemoteDraftDocument(
      account(),
      OWNER,
      "desktop",
      "task-draft:calendar",
      documents[0].value,
    );
    expect((other.taskDrafts as Record<string, any>).calendar.task.id).toBe("cal-1");
  });

  const desktopDocument = (draft: Record<string, unknown>) => ({ version: 1, draft });

  it.each<[string, Record<string, unknown>, string]>([
    [
      "a task id that climbs out of its folder",
      { task: task({ id: "../../x" }) },
      "Invalid desktop task draft",
    ],
    [
      "a task id with a control character",
      { task: task({ id: "a\u0001" }) },
      "Invalid desktop task draft",
    ],
    [
      "101 candidates",
      {
        task: task(),
        candidates: Array.from({ length: 101 }, (_, index) => task({ id: `c${index}` })),
      },
      "Invalid desktop draft candidates",
    ],
    [
      "picks of candidates it does not hold",
      { task: task(), candidates: [task({ id: "c1" })], pickedIds: ["c9"] },
      "Invalid desktop draft selection",
    ],
    [
      "a desktop attachment path",
      { task: task({ attachments: [attachment("a1", "desktop/o/t/a1")] as never }) },
      "Invalid desktop draft attachment",
    ],
  ])("refuses a desktop document with %s", (_, draft, message) => {
    expect(() => parseDesktopDraftDocument(desktopDocument(draft), OWNER)).toThrow(message);
  });

  it("reads a desktop document's attachments under this device's paths", () => {
    const read = parseDesktopDraftDocument(
      desktopDocument({
        task: task({ attachments: [attachment("a1", "$account/draft-1/a1")] as never }),
      }),
      OWNER,
    );
    expect(read.draft.task.attachments?.[0].relativePath).toBe(`desktop/${OWNER}/draft-1/a1`);
  });

  it("hands the slots' tasks and the unpaired phone forms to the attachment backup", () => {
    const other = '["list","","","","","",""]';
    const local = withDraft({
      taskDraftSync: {
        phone: {
          [HOME]: form(),
          [other]: form({ title: "List", attachments: [attachment("p1", "$account/x/p1")] }),
        },
        desktop: {},
        deletedPhone: {},
      },
    });
    const tasks = draftTasksForAttachmentBackup(local, OWNER);
    expect(tasks.map((t) => t.id)).toEqual(["draft-1", "c1", phoneDraftTaskId(other)]);
    expect(tasks[2]).toMatchObject({
      title: "List",
      taskType: "once",
      createdAt: "1970-01-01T00:00:00.000Z",
    });
    expect(tasks[2].attachments?.[0].relativePath).toBe(
      `desktop/${OWNER}/${phoneDraftTaskId(other)}/p1`,
    );
  });
});
