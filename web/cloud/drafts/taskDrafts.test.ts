import { describe, expect, it } from "vitest";
import { createTask } from "../../tasks/taskRecord";
import type { Account } from "../../tasks/workspaceTypes";
import {
  PHONE_DRAFT_KEYS,
  draftSlotOfPage,
  phoneDraftTaskId,
  readDraftSyncCache,
  readTaskDraft,
  setTaskDraft,
  type TaskDraft,
} from "./taskDrafts";

const account = (members: Partial<Account> = {}): Account => ({
  tasks: [],
  deleted: {},
  chats: [],
  moodEntries: [],
  ...members,
});
const draftOf = (title: string): TaskDraft => ({
  task: { ...createTask({ title }), taskType: "once" },
});

describe("task drafts", () => {
  it("keeps a draft per slot and reads it back as a copy", () => {
    const draft = draftOf("Buy milk");
    const stored = setTaskDraft(account(), "add", draft);
    const read = readTaskDraft(stored, "add");
    expect(read).toEqual(draft);
    expect(read?.task).not.toBe(draft.task);
    expect(readTaskDraft(stored, "goal")).toBeNull();
  });

  it("changes nothing when the same draft is set again", () => {
    const stored = setTaskDraft(account(), "add", draftOf("Same"));
    expect(setTaskDraft(stored, "add", readTaskDraft(stored, "add"))).toBe(stored);
  });

  it("clearing a paired slot marks its phone form deleted; setting it again removes the mark", () => {
    const key = PHONE_DRAFT_KEYS.add;
    const withForm = account({
      taskDraftSync: {
        phone: { [key]: { title: "x" } },
        desktop: { "task-draft:add": {} },
        deletedPhone: {},
      },
    });
    const cleared = setTaskDraft(setTaskDraft(withForm, "add", draftOf("a")), "add", null);
    expect(readDraftSyncCache(cleared)).toEqual({
      phone: {},
      desktop: {},
      deletedPhone: { [key]: true },
    });
    expect(readDraftSyncCache(setTaskDraft(cleared, "add", draftOf("b"))).deletedPhone).toEqual({});
    const calendar = setTaskDraft(
      setTaskDraft(account(), "calendar", draftOf("c")),
      "calendar",
      null,
    );
    expect(readDraftSyncCache(calendar).deletedPhone).toEqual({});
  });

  it("reads a damaged draft as none and keeps the first 100 valid candidates", () => {
    expect(
      readTaskDraft(account({ taskDrafts: { add: { task: { title: "no id" } } } }), "add"),
    ).toBeNull();
    const candidates = Array.from({ length: 101 }, (_, index) => draftOf(`c${index}`).task);
    const stored = account({
      taskDrafts: {
        add: {
          task: draftOf("t").task,
          candidates: [...candidates, { bad: true }],
          pickedIds: [candidates[0].id, candidates[100].id, "x"],
          sourceText: "text",
        },
      },
    });
    const read = readTaskDraft(stored, "add")!;
    expect(read.candidates).toHaveLength(100);
    expect(read.pickedIds).toEqual([candidates[0].id]);
    expect(read.sourceText).toBe("text");
  });

  it("refuses a damaged sync cache", () => {
    expect(() => readDraftSyncCache(account({ taskDraftSync: { phone: [] } }))).toThrow(
      "Invalid draft sync cache",
    );
  });

  it.each([
    ["goals", "goal"],
    ["calendar", "calendar"],
    ["today", "add"],
    ["all", "add"],
  ])("the %s page edits the %s slot", (page, slot) => {
    expect(draftSlotOfPage(page)).toBe(slot);
  });

  it("gives phone forms a short stable task id", () => {
    const id = phoneDraftTaskId(PHONE_DRAFT_KEYS.add);
    expect(id).toMatch(/^phone-draft-[0-9a-f]{1,8}$/);
    expect(phoneDraftTaskId(PHONE_DRAFT_KEYS.add)).toBe(id);
    expect(phoneDraftTaskId("")).toBe("phone-draft-811c9dc5");
    expect(phoneDraftTaskId("a")).toBe("phone-draft-e40c292c");
    expect(phoneDraftTaskId("😀")).toBe(phoneDraftTaskId("\ud83d"));
  });
});
