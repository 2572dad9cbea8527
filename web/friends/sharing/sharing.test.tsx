// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { TaskAssignment } from "../../cloud/sharing/assignments";
import { loadLocale } from "../../shell/localisation";
import { render, type Rendered } from "../../shell/testing/render";
import { createTask } from "../../tasks/taskRecord";
import { acceptedFriends } from "./shareFriends";
import { assignmentActions, isShareable } from "./sharedTaskRules";
import { SharedTasksCard } from "./SharedTasksCard";
import { ShareTaskForm } from "./ShareTaskForm";

const ME = "me";
const FRIEND = "friend";

let view: Rendered | undefined;
beforeAll(() => Promise.all([loadLocale("en"), loadLocale("zh-TW")]));
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

function share(status: string, side: "assigner" | "assignee", mode = "together") {
  return {
    id: `${status}-${side}-${mode}`,
    assigner_id: side === "assigner" ? ME : FRIEND,
    assignee_id: side === "assignee" ? ME : FRIEND,
    task_snapshot: { title: "Water plants", collaborationMode: mode },
    status,
    source_task_id: "src",
    accepted_task_id: null,
    completed_at: null,
    created_at: "2026-05-04T08:00:00Z",
    updated_at: "2026-05-04T08:00:00Z",
  } as TaskAssignment;
}

describe("what each side may do", () => {
  it.each([
    ["pending", "assignee", "together", ["accept", "reject"]],
    ["pending", "assigner", "together", ["retract", "nudge"]],
    ["accepted", "assigner", "together", ["retract", "nudge", "complete"]],
    ["accepted", "assigner", "help", ["retract", "nudge"]],
    ["accepted", "assignee", "help", ["complete"]],
    ["completed", "assignee", "together", []],
    ["retracted", "assigner", "together", []],
    ["rejected", "assignee", "help", []],
  ])("%s, as the %s of a %s share: %j", (status, side, mode, actions) => {
    expect(assignmentActions(share(status, side as never, mode), ME)).toEqual(actions);
  });
});

describe("which tasks can be shared", () => {
  it.each([
    [{}, true],
    [{ assignmentId: "as-1" }, false],
    [{ sharedTaskRole: "delegated" }, false],
    [{ archivedAt: "2026-05-01T08:00:00Z" }, false],
    [{ structure: { parcel: { codes: ["8-2-3021"] } } }, false],
    [{ structure: { parcel: { codes: [] } } }, true],
  ])("%j: %s", (extra, shareable) => {
    expect(isShareable(createTask({ title: "x", ...extra }))).toBe(shareable);
  });
});

describe("friends to share with", () => {
  it("lists accepted friends by name, a missing name as Friend", () => {
    const row = (id: string, status: string, name?: string | null) => ({
      id,
      user_id: ME,
      friend_id: `${id}-user`,
      status: status as "accepted",
      created_at: "2026-05-04T08:00:00Z",
      profile: { id: `${id}-user`, display_name: name ?? null },
    });
    const friends = acceptedFriends(
      [row("a", "accepted", " Lin "), row("b", "pending", "Kai"), row("c", "accepted", "  ")],
      ME,
      "en",
    );
    expect(friends).toEqual([
      { id: "a-user", name: "Lin" },
      { id: "c-user", name: "Friend" },
    ]);
  });
});

describe("the share form", () => {
  it("offers only shareable tasks, needs a task and a friend, and sends together by default", async () => {
    const mine = createTask({ title: "Water plants" });
    const linked = createTask({ title: "Shared already", assignmentId: "as-1" });
    const onSubmit = vi.fn();
    view = await render(
      <ShareTaskForm
        tasks={[mine, linked]}
        friends={[{ id: FRIEND, name: "Lin" }]}
        locale="en"
        busy={false}
        initialTaskId={mine.id}
        onCancel={() => {}}
        onSubmit={onSubmit}
      />,
    );
    const root = view.container;
    const [taskSelect, friendSelect] = root.querySelectorAll("select");
    expect([...taskSelect.options].map((option) => option.text)).toEqual([
      "Choose a task",
      "Water plants",
    ]);
    expect(taskSelect.value).toBe(mine.id);
    const send = root.querySelector("button[type=submit]") as HTMLButtonElement;
    expect(send.disabled).toBe(true);
    await act(async () => {
      friendSelect.value = FRIEND;
      friendSelect.dispatchEvent(new Event("change", { bubbles: true }));
    });
    expect(send.disabled).toBe(false);
    await act(async () => send.click());
    expect(onSubmit).toHaveBeenCalledWith(mine.id, FRIEND, "together");
  });
});

describe("the shared tasks card", () => {
  it("shows each share's status label and disables its actions while busy", async () => {
    const onAction = vi.fn();
    const rows = [share("pending", "assignee"), share("lost", "assigner")];
    const props = { assignments: rows, userId: ME, canShare: false, onShare: () => {}, onAction };
    view = await render(<SharedTasksCard {...props} locale="zh-TW" busy={false} />);
    const root = view.container;
    expect([...root.querySelectorAll(".shared-status")].map((pill) => pill.textContent)).toEqual([
      "等待回覆",
      "未知",
    ]);
    expect(
      (root.querySelector(".workspace-friends-heading button") as HTMLButtonElement).disabled,
    ).toBe(true);
    const accept = [...root.querySelectorAll(".shared-task-row button")][0] as HTMLButtonElement;
    expect(accept.textContent).toBe("接受");
    await act(async () => accept.click());
    expect(onAction).toHaveBeenCalledWith("accept", rows[0]);
    await view.rerender(<SharedTasksCard {...props} locale="zh-TW" busy />);
    expect(accept.disabled).toBe(true);
  });
});
