import { beforeAll, describe, expect, it } from "vitest";
import { DesktopCloudError } from "../../cloud/cloudError";
import { dayKey } from "../../tasks/dates";
import { simplifiedPhrases } from "../../shell/localisation/simplified";
import { isCompletedOn } from "../../tasks/occurrences/taskDays";
import { createTask } from "../../tasks/taskRecord";
import type { Task } from "../../tasks/taskTypes";
import type { Account, AssistantPermissions } from "../../tasks/workspaceTypes";
import type { ChatMessage } from "../../tasks/chatTypes";
import {
  editableAddProposal,
  stageTaskActions,
  type ProposedTaskAction,
} from "../review/proposals";
import { undoneTasks } from "../review/undoTaskActions";
import { groupProposals, proposalLine, resolvedAccount, undoneAccount } from "./reviewRuns";
import { toolActionLine } from "./ToolActionReview";

const ALL: AssistantPermissions = {
  add: true,
  edit: true,
  complete: true,
  delete: true,
  confirm: true,
};
const NONE: AssistantPermissions = {
  ...ALL,
  add: false,
  edit: false,
  complete: false,
  delete: false,
};

const milk = createTask({ id: "milk", title: "Buy milk" });
const gym = createTask({ id: "gym", title: "Gym", startTime: "2026-12-20T18:00" });

function accountWith(taskActions: ProposedTaskAction[], tasks: Task[] = [milk, gym]): Account {
  const reply: ChatMessage = {
    id: "reply",
    role: "assistant",
    content: "Here you go.",
    createdAt: "2026-12-16T08:00:00Z",
    taskActions,
  };
  return {
    tasks,
    deleted: {},
    chats: [{ id: "dor-vo", title: "t", messages: [reply], updatedAt: "2026-12-16T08:00:00Z" }],
    moodEntries: [],
    aiConsent: true,
  };
}

const statuses = (account: Account) =>
  (account.chats[0].messages[0].taskActions as ProposedTaskAction[]).map(
    (action) => action.reviewStatus,
  );

const codeOf = (run: () => unknown) => {
  try {
    run();
  } catch (error) {
    return error instanceof DesktopCloudError ? error.code : String(error);
  }
  return "none";
};

const additions = () =>
  stageTaskActions(
    ["Read", "Write", "Walk"].map((title) => ({ type: "add" as const, task: { title } })),
    [],
    new Date(),
  );

const request = (proposals: ProposedTaskAction[], apply: boolean, edited?: Task[]) => ({
  chatId: "dor-vo",
  messageId: "reply",
  proposals,
  apply,
  edited,
});

describe("resolving proposals", () => {
  it("adds two of three proposed additions and records the third as dismissed", () => {
    const staged = additions();
    const stored = accountWith(staged);
    const picked = staged.slice(0, 2).map((proposal) => editableAddProposal(proposal)!);
    const { account, done } = resolvedAccount(stored, request(staged, true, picked), {
      permissions: ALL,
      signedIn: true,
    });
    expect(account.tasks.map((task) => task.title)).toEqual(["Buy milk", "Gym", "Read", "Write"]);
    expect(statuses(account)).toEqual(["done", "done", "dismissed"]);
    expect(done.map((proposal) => proposal.title)).toEqual(["Read", "Write"]);
  });

  it("refuses adding the same proposal twice", () => {
    const staged = additions();
    const task = editableAddProposal(staged[0])!;
    const once = resolvedAccount(accountWith(staged), request([staged[0]], true, [task]), {
      permissions: ALL,
      signedIn: true,
    }).account;
    const again = { ...once, chats: accountWith(staged).chats };
    expect(
      codeOf(() =>
        resolvedAccount(again, request([staged[0]], true, [task]), {
          permissions: ALL,
          signedIn: true,
        }),
      ),
    ).toBe("conflict");
  });

  it.each<
    [
      string,
      ProposedTaskAction["reviewStatus"] | undefined,
      AssistantPermissions,
      boolean,
      boolean,
      string,
    ]
  >([
    ["applying one that another device already resolved", "done", ALL, true, true, "conflict"],
    ["applying without the type's permission", undefined, NONE, true, true, "consent"],
    ["applying without a signed-in user", undefined, ALL, false, true, "consent"],
    ["dismissing without any permission", undefined, NONE, true, false, "none"],
  ])("%s", (_name, storedStatus, permissions, signedIn, apply, expected) => {
    const [complete] = stageTaskActions([{ type: "complete", taskId: "milk" }], [milk], new Date());
    const stored = accountWith([
      storedStatus ? { ...complete, reviewStatus: storedStatus } : complete,
    ]);
    expect(
      codeOf(() => resolvedAccount(stored, request([complete], apply), { permissions, signedIn })),
    ).toBe(expected);
  });

  const today = dayKey();

  it("applies a completion, and undo brings the task back and marks the proposal undone", async () => {
    const [complete] = stageTaskActions([{ type: "complete", taskId: "milk" }], [milk], new Date());
    const before = accountWith([complete]);
    const { account: after, done } = resolvedAccount(before, request([complete], true), {
      permissions: ALL,
      signedIn: true,
    });
    expect(isCompletedOn(after.tasks[0], today)).toBe(true);
    const record = { before, after, chatId: "dor-vo", messageId: "reply", items: done };
    const rebuilt = await undoneTasks(record, after, async (_source, target) => target);
    const undone = undoneAccount(after, record, rebuilt);
    expect(isCompletedOn(undone.tasks[0], today)).toBe(false);
    expect(statuses(undone)).toEqual(["undone"]);
  });

  it("refuses to undo once one of the affected tasks was edited", async () => {
    const [complete] = stageTaskActions([{ type: "complete", taskId: "milk" }], [milk], new Date());
    const before = accountWith([complete]);
    const { account: after, done } = resolvedAccount(before, request([complete], true), {
      permissions: ALL,
      signedIn: true,
    });
    const edited = { ...after, tasks: after.tasks.map((task) => ({ ...task, title: "Oat milk" })) };
    const record = { before, after, chatId: "dor-vo", messageId: "reply", items: done };
    await expect(undoneTasks(record, edited, async (_s, target) => target)).rejects.toMatchObject({
      code: "conflict",
    });
  });

  it("undoes a deletion under a new id, with the attachments copied, leaving the old id tombstoned", async () => {
    const [remove] = stageTaskActions([{ type: "delete", taskId: "milk" }], [milk], new Date());
    const before = accountWith([remove]);
    const { account: after, done } = resolvedAccount(before, request([remove], true), {
      permissions: ALL,
      signedIn: true,
    });
    const record = { before, after, chatId: "dor-vo", messageId: "reply", items: done };
    const copied: string[] = [];
    const rebuilt = await undoneTasks(record, after, async (source, target) => {
      copied.push(`${source.id}→${target.id}`);
      return { ...target, note: "copied" };
    });
    const undone = undoneAccount(after, record, rebuilt);
    const back = undone.tasks.find((task) => task.title === "Buy milk")!;
    expect(back.id).not.toBe("milk");
    expect(back.note).toBe("copied");
    expect(copied).toEqual([`milk→${back.id}`]);
    expect(Object.keys(undone.deleted)).toEqual(["milk"]);
  });
});

describe("the review sections", () => {
  it("lists items of types not permitted apart", () => {
    const staged = stageTaskActions(
      [
        { type: "add", task: { title: "Read" } },
        { type: "complete", taskId: "milk" },
        { type: "delete", taskId: "gym" },
      ],
      [milk, gym],
      new Date(),
    );
    const groups = groupProposals(staged, { ...ALL, delete: false });
    expect(groups.additions.map((item) => item.type)).toEqual(["add"]);
    expect(groups.permitted.map((item) => item.type)).toEqual(["complete"]);
    expect(groups.blocked.map((item) => item.type)).toEqual(["delete"]);
  });

  it("describes an item with its current title, readable day and the warnings of an edit", () => {
    const meeting = createTask({
      id: "meeting",
      title: "Team meeting",
      startTime: "2026-12-21T10:00",
    });
    const daily = createTask({
      id: "daily",
      title: "Stretch",
      startTime: "2026-12-01T07:00",
      recurrenceFrequency: "daily",
    });
    const [edit, complete] = stageTaskActions(
      [
        { type: "edit", taskId: "gym", task: { startTime: "2026-12-21T10:15" } },
        { type: "complete", taskId: "daily", occurrenceDay: "2026-12-18" },
      ],
      [gym, meeting, daily],
      new Date(),
    );
    const tasks = [gym, meeting, daily];
    const now = new Date("2026-12-16T08:00:00");
    expect(proposalLine(edit, tasks, "en", now)).toEqual({
      text: "Edit task: Gym",
      notes: ['Overlaps with "Team meeting" (existing schedule will not be moved).'],
    });
    expect(proposalLine(complete, tasks, "en", now).text).toBe("Mark done: Stretch · Dec 18");
  });
});

describe("tool action lines", () => {
  beforeAll(() => simplifiedPhrases.load("zh-CN"));
  it.each([
    [{ type: "add_expense", payload: { title: "Lunch", amount: 12 } }, "en", "Add expense · Lunch"],
    [{ type: "add_wish", payload: {} }, "en", "Add wish"],
    [{ type: "checkin_habit", payload: { title: "" } }, "zh-TW", "習慣打卡"],
    [{ type: "add_memo", payload: { title: "Call back" } }, "zh-CN", "添加备忘 · Call back"],
  ] as const)("%j in %s", (action, locale, line) => {
    expect(toolActionLine(action, locale)).toBe(line);
  });
});
