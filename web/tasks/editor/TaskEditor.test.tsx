// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { loadLocale } from "../../shell/localisation";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";
import { buildTaskCopy, type TaskCopy } from "../copy/buildTaskCopy";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import { TaskEditor, type TaskEditorProps } from "./TaskEditor";

let copy: TaskCopy;
let view: Rendered | undefined;
beforeAll(async () => {
  await loadLocale("en");
  copy = buildTaskCopy("en");
  vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia);
});
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

async function open(task: Task, props: Partial<TaskEditorProps> = {}) {
  const handlers = {
    onClose: vi.fn(),
    onSave: vi.fn<TaskEditorProps["onSave"]>(async () => {}),
    onDelete: vi.fn<TaskEditorProps["onDelete"]>(async () => {}),
  };
  view = await render(<TaskEditor task={task} copy={copy} locale="en" {...handlers} {...props} />);
  return { ...handlers, root: view.container };
}

function setValue(
  element: HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement,
  text: string,
) {
  const prototype = Object.getPrototypeOf(element);
  Object.getOwnPropertyDescriptor(prototype, "value")?.set?.call(element, text);
  element.dispatchEvent(
    new Event(element instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }),
  );
}

const title = (root: HTMLElement) =>
  root.querySelector<HTMLTextAreaElement>("textarea[name=title]")!;
const escape = (root: HTMLElement) =>
  act(async () => {
    root
      .querySelector(".tw-editor")!
      .dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
  });
const submit = (root: HTMLElement) =>
  act(async () => {
    root
      .querySelector("form")!
      .dispatchEvent(new Event("submit", { bubbles: true, cancelable: true }));
  });
const alertText = (root: HTMLElement) =>
  root.querySelector(".tw-editor-footer [role=alert]")!.textContent;

const stored = createTask({ title: "Walk the dog", scheduledStart: "2026-03-04T09:00:00" });

describe("TaskEditor", () => {
  it("focuses the title and closes a clean form at once", async () => {
    const { root, onClose } = await open(stored);
    expect(document.activeElement).toBe(title(root));
    await escape(root);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("asks before discarding changes, and Escape on the question closes only the question", async () => {
    const { root, onClose } = await open(stored);
    await act(async () => setValue(title(root), "Walk the cat"));
    await escape(root);
    expect(root.textContent).toContain("Discard changes?");
    expect(document.activeElement?.textContent).toBe(copy.keepEditing);
    await escape(root);
    expect(root.textContent).not.toContain("Discard changes?");
    expect(onClose).not.toHaveBeenCalled();
    expect(title(root).value).toBe("Walk the cat");
    expect(document.activeElement).toBe(title(root));
  });

  it("keeps the form and shows the save error when the host rejects", async () => {
    const onSave = vi.fn(async () => {
      throw new Error("deleted-task-id");
    });
    const { root, onClose } = await open(stored, { onSave });
    await act(async () => setValue(title(root), "  Walk the cat  "));
    await submit(root);
    expect(onSave).toHaveBeenCalledWith(
      expect.objectContaining({ title: "Walk the cat" }),
      undefined,
      undefined,
      undefined,
    );
    expect(alertText(root)).toBe("The task could not be saved. Your changes are still here.");
    expect(title(root).value).toBe("  Walk the cat  ");
    expect(onClose).not.toHaveBeenCalled();
  });

  it("shows nothing when the user declined the save", async () => {
    const onSave = vi.fn(async () => {
      throw new DOMException("Overlap not confirmed", "AbortError");
    });
    const { root, onClose } = await open(stored, { onSave });
    await act(async () => setValue(title(root), "Walk again"));
    await submit(root);
    expect(alertText(root)).toBe("");
    expect(onClose).not.toHaveBeenCalled();
    expect(root.querySelector<HTMLButtonElement>("button[type=submit]")!.disabled).toBe(false);
  });

  it("saves a new reminder typed as a schedule with its start as the reminder time", async () => {
    const task = createTask({
      title: "",
      scheduledStart: "2026-03-04T09:30:00",
      startTime: "2026-03-04T09:30:00",
      deadline: "2026-03-05T09:00:00",
    });
    const { root, onSave, onClose } = await open(task, { isNew: true });
    await act(async () => setValue(title(root), "Call"));
    const reminderButton = Array.from(root.querySelectorAll("button")).find(
      (b) => b.textContent === copy.reminder,
    )!;
    await act(async () => reminderButton.click());
    await submit(root);
    const saved = onSave.mock.calls[0][0];
    expect(saved).toMatchObject({ taskType: "reminder", reminderAt: "2026-03-04T09:30:00" });
    for (const key of ["scheduledStart", "startTime", "deadline"]) expect(key in saved).toBe(false);
    expect(onClose).toHaveBeenCalled();
  });

  it("shows the first failing check and does not save", async () => {
    const { root, onSave } = await open(stored);
    await act(async () => setValue(title(root), "   "));
    await submit(root);
    expect(alertText(root)).toBe("Enter a task title.");
    expect(onSave).not.toHaveBeenCalled();
  });

  it("asks before removing the repeat of a series with changed occurrences", async () => {
    const series = createTask({
      title: "Gym",
      scheduledStart: "2026-03-04T09:00:00",
      recurrenceFrequency: "weekly",
      recurringDays: [3],
      recurrenceStartDate: "2026-03-04",
      recurrenceState: { exceptions: { "2026-03-11": { cancelled: true } }, revisions: [] },
    });
    const confirm = vi.fn(() => false);
    const { root } = await open(series, { confirm });
    const select = root.querySelector<HTMLSelectElement>("select[name=frequency]")!;
    await act(async () => setValue(select, ""));
    expect(confirm).toHaveBeenCalledWith(
      "Remove the repeat rule and every change made to single occurrences?",
    );
    expect(select.value).toBe("weekly");
    confirm.mockReturnValue(true);
    await act(async () => setValue(select, ""));
    expect(select.value).toBe("");
  });

  it("locks the repeat controls for one occurrence and rewrites dates for the whole series", async () => {
    const series = createTask({
      title: "Gym",
      scheduledStart: "2026-03-04T09:00:00",
      recurrenceFrequency: "weekly",
      recurringDays: [3],
      recurrenceStartDate: "2026-03-04",
    });
    const occurrence = { ...series, scheduledStart: "2026-03-18T09:00:00" };
    const { root, onSave } = await open(occurrence, { seriesTask: series, date: "2026-03-18" });
    expect(root.querySelector<HTMLSelectElement>("select[name=frequency]")!.disabled).toBe(true);
    expect(root.textContent).toContain(copy.scopeHint);
    await act(async () =>
      setValue(root.querySelector<HTMLSelectElement>("select[name=editScope]")!, "all"),
    );
    expect(root.querySelector<HTMLSelectElement>("select[name=frequency]")!.disabled).toBe(false);
    await act(async () => setValue(title(root), "Gym class"));
    await submit(root);
    expect(onSave.mock.calls[0][0].scheduledStart).toBe("2026-03-04T09:00:00");
    expect(onSave.mock.calls[0][1]).toBe("all");
    expect(onSave.mock.calls[0][2]).toBe("2026-03-18");
  });

  it("deletes a one-off task at once and asks for the scope of a series", async () => {
    const { root, onDelete } = await open(stored);
    await act(async () =>
      root.querySelector<HTMLButtonElement>(`button[aria-label="${copy.delete}"]`)!.click(),
    );
    expect(onDelete).toHaveBeenCalledWith(stored, undefined, undefined);
    await view?.unmount();
    const series = createTask({
      title: "Gym",
      recurrenceFrequency: "daily",
      recurrenceStartDate: "2026-03-04",
    });
    const second = await open(series, { seriesTask: series, date: "2026-03-05" });
    await act(async () =>
      second.root.querySelector<HTMLButtonElement>(`button[aria-label="${copy.delete}"]`)!.click(),
    );
    expect(second.root.textContent).toContain("Delete this repeating task?");
    expect(second.onDelete).not.toHaveBeenCalled();
  });

  it("opens a shared task read-only", async () => {
    const { root } = await open({ ...stored, assignmentId: "a1", note: "from Ann" });
    expect(root.textContent).toContain(copy.sharedReadOnly);
    const enabled = Array.from(
      root.querySelectorAll<HTMLInputElement>("form input, form textarea, form select"),
    ).filter((e) => !e.disabled);
    expect(enabled).toEqual([]);
    expect(root.querySelector<HTMLButtonElement>("button[type=submit]")!.disabled).toBe(true);
    expect(root.querySelector(".tw-add-details")).toBeNull();
  });

  it("opens a chip's section and focuses its first field", async () => {
    const { root } = await open(stored);
    await act(async () => root.querySelector<HTMLButtonElement>("[data-chip=checklist]")!.click());
    const section = root.querySelector("[data-section=checklist]")!;
    expect(section.querySelectorAll(".tw-checklist-row")).toHaveLength(1);
    expect(document.activeElement).toBe(section.querySelector("input[type=text]"));
  });
});
