// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { SpeechError } from "../../assistant/speechError";
import { DesktopCloudError } from "../../cloud/cloudError";
import { markDefaultedFields } from "../../cloud/defaultedFields";
import { loadLocale } from "../../shell/localisation";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";
import { buildTaskCopy, type TaskCopy } from "../copy/buildTaskCopy";
import { TaskEditor, type TaskEditorProps } from "../editor/TaskEditor";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import type { CaptureRecorder, TaskCapture } from "./taskCapture";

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
  vi.useRealTimers();
});

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}

function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

/** A capture whose every request waits until the test answers it. */
function fakeCapture(unavailable = "") {
  const requests: { text?: string; image?: File; signal: AbortSignal; answer: Deferred<Task[]> }[] =
    [];
  const starts: { isCurrent: () => boolean; answer: Deferred<CaptureRecorder | null> }[] = [];
  const capture = {
    unavailable: vi.fn(() => unavailable),
    errorText: vi.fn((error: unknown) => `failed: ${(error as Error).message}`),
    listen: vi.fn((isCurrent: () => boolean) => {
      const answer = deferred<CaptureRecorder | null>();
      starts.push({ isCurrent, answer });
      return answer.promise;
    }),
    extractText: vi.fn((text: string, signal: AbortSignal) => {
      const answer = deferred<Task[]>();
      requests.push({ text, signal, answer });
      return answer.promise;
    }),
    extractPhoto: vi.fn((image: File, signal: AbortSignal) => {
      const answer = deferred<Task[]>();
      requests.push({ image, signal, answer });
      return answer.promise;
    }),
    openSettings: vi.fn(),
    openSpeechSettings: vi.fn(),
  } satisfies TaskCapture;
  return { capture, requests, starts };
}

function fakeRecorder() {
  const transcript = deferred<string>();
  return {
    transcript,
    recorder: { finish: vi.fn(() => transcript.promise), cancel: vi.fn() },
  };
}

async function open(props: Partial<TaskEditorProps> = {}) {
  const handlers = {
    onClose: vi.fn(),
    onSave: vi.fn<TaskEditorProps["onSave"]>(async () => {}),
    onDelete: vi.fn<TaskEditorProps["onDelete"]>(async () => {}),
    onDraftChange: vi.fn<NonNullable<TaskEditorProps["onDraftChange"]>>(),
  };
  view = await render(
    <TaskEditor
      task={createTask({ id: "new", title: "" })}
      isNew
      copy={copy}
      locale="en"
      {...handlers}
      {...props}
    />,
  );
  return { ...handlers, root: view.container };
}

function setValue(element: HTMLInputElement | HTMLTextAreaElement, text: string) {
  const prototype = Object.getPrototypeOf(element);
  Object.getOwnPropertyDescriptor(prototype, "value")?.set?.call(element, text);
  element.dispatchEvent(new Event("input", { bubbles: true }));
}

const title = (root: HTMLElement) =>
  root.querySelector<HTMLTextAreaElement>(".tw-editor-title textarea")!;
const button = (root: HTMLElement, label: string) =>
  Array.from(root.querySelectorAll<HTMLButtonElement>("button")).find(
    (b) => b.getAttribute("aria-label") === label || b.textContent === label,
  );
const click = (element: HTMLElement | undefined) => act(async () => element!.click());
const type = (root: HTMLElement, text: string) => act(async () => setValue(title(root), text));
const parseText = (root: HTMLElement) => click(button(root, "Parse text with AI"));
const captureError = (root: HTMLElement) =>
  root.querySelector(".tw-capture-error span")?.textContent ?? null;
const status = (root: HTMLElement) => root.querySelector(".tw-capture-status")?.textContent ?? null;
const answer = (deferredValue: Deferred<Task[]>, tasks: Task[]) =>
  act(async () => deferredValue.resolve(tasks));

function proposal(fields: Partial<Task>): Task {
  return createTask({ estimatedMinutes: 30, ...fields });
}

describe("task capture in the editor", () => {
  it("is offered only for new, unshared tasks with a capture", async () => {
    const { capture } = fakeCapture();
    for (const props of [
      { isNew: false },
      { capture: undefined },
      { task: createTask({ title: "", assignmentId: "a1" }) },
    ] satisfies Partial<TaskEditorProps>[]) {
      const { root } = await open({ capture, ...props });
      expect(button(root, copy.voiceInput)).toBeUndefined();
      expect(root.querySelector(".tw-capture")).toBeNull();
      await view?.unmount();
    }
    const { root } = await open({ capture });
    expect(button(root, copy.voiceInput)).toBeDefined();
    expect(button(root, copy.photoInput)).toBeDefined();
    expect(button(root, "Parse text with AI")!.disabled).toBe(true);
  });

  it("fills the form from one proposal, keeping typed values the service only defaulted", async () => {
    const { capture, requests } = fakeCapture();
    const { root } = await open({ capture });
    await type(root, "Dentist tomorrow at 9");
    await click(root.querySelector<HTMLButtonElement>("[data-chip=category]")!);
    await act(async () =>
      setValue(root.querySelector<HTMLInputElement>("input[name=category]")!, "Health care"),
    );
    await parseText(root);
    expect(status(root)).toContain(copy.analyzing);
    expect(root.querySelector(".tw-capture-dot.is-working")).not.toBeNull();
    expect(root.querySelector<HTMLButtonElement>("button[type=submit]")!.disabled).toBe(true);
    expect(requests[0].text).toBe("Dentist tomorrow at 9");
    const found = markDefaultedFields(
      proposal({ title: "Dentist", scheduledStart: "2026-03-05T09:00:00", category: "" }),
      ["category", "note"],
    );
    await answer(requests[0].answer, [found]);
    expect(title(root).value).toBe("Dentist");
    expect(root.querySelector<HTMLInputElement>("input[name=category]")!.value).toBe("Health care");
    expect(root.querySelector("[data-section=time]")).not.toBeNull();
    expect(root.querySelector("[data-section=note]")).toBeNull();
    expect(root.querySelector(".tw-capture-note")!.textContent).toBe(copy.aiFilled);
    expect(status(root)).toBeNull();
  });

  it("lets a category the proposal states replace the typed one", async () => {
    const { capture, requests } = fakeCapture();
    const { root } = await open({ capture, task: createTask({ title: "", category: "Home" }) });
    await type(root, "Buy paint");
    await parseText(root);
    await answer(requests[0].answer, [proposal({ title: "Buy paint", category: "Shopping" })]);
    expect(root.querySelector<HTMLInputElement>("input[name=category]")!.value).toBe("Shopping");
  });

  it("turns a single proposal into a review list when the title changed meanwhile", async () => {
    const { capture, requests } = fakeCapture();
    const { root, onDraftChange } = await open({ capture });
    await type(root, "Call mum");
    await parseText(root);
    await type(root, "Call mum and dad");
    await answer(requests[0].answer, [proposal({ id: "p1", title: "Call mum" })]);
    expect(root.querySelector("form")).toBeNull();
    expect(root.querySelector(".tw-capture-review h3")!.textContent).toBe("Found 1 task");
    expect(root.querySelector<HTMLInputElement>(".tw-candidate input")!.checked).toBe(true);
    expect(onDraftChange).toHaveBeenLastCalledWith(
      expect.objectContaining({ pickedIds: ["p1"], sourceText: "Call mum" }),
    );
  });

  it.each([
    [10_001, false],
    [10_000, true],
  ])("a title of %i characters is sent: %s", async (length, sent) => {
    const { capture } = fakeCapture();
    const { root } = await open({ capture });
    await type(root, "x".repeat(length));
    await parseText(root);
    expect(capture.extractText).toHaveBeenCalledTimes(sent ? 1 : 0);
    if (!sent) {
      expect(captureError(root)).toBe(
        "Parse up to 10,000 characters at a time. Please split longer text.",
      );
    }
  });

  it("says what to add when nothing was found", async () => {
    const { capture, requests } = fakeCapture();
    const { root } = await open({ capture });
    await type(root, "hmm");
    await parseText(root);
    await answer(requests[0].answer, []);
    expect(captureError(root)).toBe("Add specific things to do, then try again.");
  });

  it("shows the service's text for a failed request", async () => {
    const { capture, requests } = fakeCapture();
    const { root } = await open({ capture });
    await type(root, "plan the week");
    await parseText(root);
    await act(async () => requests[0].answer.reject(new DesktopCloudError("timeout")));
    expect(captureError(root)).toBe("failed: timeout");
    expect(status(root)).toBeNull();
  });

  it("sends nothing while capture is unavailable, and keeps the form before opening settings", async () => {
    const { capture } = fakeCapture("Sign in to use Dorvo, voice and photo analysis.");
    const { root, onDraftChange } = await open({ capture });
    const clickInput = vi.spyOn(HTMLInputElement.prototype, "click");
    await click(button(root, copy.photoInput));
    expect(clickInput).not.toHaveBeenCalled();
    clickInput.mockRestore();
    await click(button(root, copy.voiceInput));
    await type(root, "Pay rent");
    await parseText(root);
    expect(capture.listen).not.toHaveBeenCalled();
    expect(capture.extractText).not.toHaveBeenCalled();
    expect(captureError(root)).toBe("Sign in to use Dorvo, voice and photo analysis.");
    onDraftChange.mockClear();
    await click(button(root, copy.openSettings));
    expect(onDraftChange).toHaveBeenCalledWith(
      expect.objectContaining({ task: expect.objectContaining({ title: "Pay rent" }) }),
    );
    expect(capture.openSettings).toHaveBeenCalledTimes(1);
  });

  it("offers no settings button when a changed form could not be kept", async () => {
    const { capture } = fakeCapture("Sign in first.");
    const { root } = await open({ capture, onDraftChange: undefined });
    await click(button(root, copy.voiceInput));
    expect(button(root, copy.openSettings)).toBeDefined();
    await type(root, "Pay rent");
    expect(button(root, copy.openSettings)).toBeUndefined();
  });

  it("records, finishes on the second press, and reads the transcript", async () => {
    const { capture, starts, requests } = fakeCapture();
    const { root } = await open({ capture });
    await click(button(root, copy.voiceInput));
    expect(status(root)).toContain(copy.listening);
    expect(button(root, copy.voiceInput)!.disabled).toBe(true);
    const { recorder, transcript } = fakeRecorder();
    await act(async () => starts[0].answer.resolve(recorder));
    const stop = button(root, copy.stopRecording)!;
    expect(stop.classList.contains("is-recording")).toBe(true);
    expect(stop.title).toBe(copy.stopRecording);
    await click(stop);
    expect(status(root)).toContain(copy.analyzing);
    await act(async () => transcript.resolve("water the plants"));
    expect(requests[0].text).toBe("water the plants");
    await answer(requests[0].answer, [proposal({ title: "Water the plants" })]);
    expect(title(root).value).toBe("Water the plants");
    expect(button(root, copy.voiceInput)!.disabled).toBe(false);
  });

  it("finishes a recording left running after 60 seconds", async () => {
    vi.useFakeTimers();
    const { capture, starts } = fakeCapture();
    const { root } = await open({ capture });
    await click(button(root, copy.voiceInput));
    const { recorder } = fakeRecorder();
    await act(async () => starts[0].answer.resolve(recorder));
    await act(async () => vi.advanceTimersByTime(59_999));
    expect(recorder.finish).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1));
    expect(recorder.finish).toHaveBeenCalledTimes(1);
    expect(status(root)).toContain(copy.analyzing);
  });

  it("cancelling while the microphone starts leaves idle and drops the late recorder", async () => {
    const { capture, starts } = fakeCapture();
    const { root } = await open({ capture });
    await click(button(root, copy.voiceInput));
    await click(button(root, copy.cancel));
    expect(status(root)).toBeNull();
    expect(starts[0].isCurrent()).toBe(false);
    const { recorder } = fakeRecorder();
    await act(async () => starts[0].answer.resolve(recorder));
    expect(recorder.cancel).toHaveBeenCalled();
    expect(status(root)).toBeNull();
    expect(button(root, copy.voiceInput)!.disabled).toBe(false);
    expect(button(root, copy.stopRecording)).toBeUndefined();
  });

  it("cancelling a request aborts it and shows nothing of its answer", async () => {
    const { capture, requests } = fakeCapture();
    const { root } = await open({ capture });
    await type(root, "Groceries");
    await parseText(root);
    await click(button(root, copy.cancel));
    expect(requests[0].signal.aborted).toBe(true);
    expect(status(root)).toBeNull();
    await act(async () => requests[0].answer.reject(new DOMException("aborted", "AbortError")));
    expect(captureError(root)).toBeNull();
    expect(root.querySelector<HTMLButtonElement>("button[type=submit]")!.disabled).toBe(false);
  });

  it("stops the recording and the request when the editor closes", async () => {
    const { capture, starts, requests } = fakeCapture();
    const { root } = await open({ capture });
    await click(button(root, copy.voiceInput));
    const { recorder } = fakeRecorder();
    await act(async () => starts[0].answer.resolve(recorder));
    await view!.unmount();
    view = undefined;
    expect(recorder.cancel).toHaveBeenCalled();
    const second = await open({ capture });
    await type(second.root, "Groceries");
    await parseText(second.root);
    await view!.unmount();
    view = undefined;
    expect(requests[0].signal.aborted).toBe(true);
  });

  it.each([
    ["microphone refused", new DOMException("denied", "NotAllowedError"), "micDenied", null],
    ["nothing heard", new SpeechError("noSpeech"), "noSpeech", null],
    ["recognition not allowed", new SpeechError("privacy"), "speechPrivacy", "privacy"],
    ["language missing", new SpeechError("languageMissing", "fr"), "speechLanguage", "language"],
    ["transcription failed", new DesktopCloudError("network"), null, null],
  ] as const)("a recording that fails (%s) shows its message", async (_, error, key, page) => {
    const { capture, starts } = fakeCapture();
    const { root } = await open({ capture });
    await click(button(root, copy.voiceInput));
    const { recorder, transcript } = fakeRecorder();
    await act(async () => starts[0].answer.resolve(recorder));
    await click(button(root, copy.stopRecording));
    await act(async () => transcript.reject(error));
    const expected =
      key === null
        ? "failed: network"
        : key === "speechLanguage"
          ? copy.speechLanguage.replace("{language}", "French")
          : copy[key];
    expect(captureError(root)).toBe(expected);
    const speechButton = button(
      root,
      page === "language" ? copy.openLanguageSettings : copy.openSpeechPrivacy,
    );
    if (page === null) {
      expect(speechButton).toBeUndefined();
    } else {
      await click(speechButton);
      expect(capture.openSpeechSettings).toHaveBeenCalledWith(page);
    }
  });

  it("shows a failed microphone start and returns to idle", async () => {
    const { capture, starts } = fakeCapture();
    const { root } = await open({ capture });
    await click(button(root, copy.voiceInput));
    await act(async () => starts[0].answer.reject(new DOMException("busy", "NotReadableError")));
    expect(captureError(root)).toBe(copy.micDenied);
    expect(status(root)).toBeNull();
  });

  it("reads a chosen photo and clears the picker", async () => {
    const { capture, requests } = fakeCapture();
    const { root } = await open({ capture });
    const input = root.querySelector<HTMLInputElement>("input[type=file]")!;
    expect(input.accept).toBe("image/jpeg,image/png,image/webp");
    const photo = new File(["x"], "list.png", { type: "image/png" });
    Object.defineProperty(input, "files", { value: [photo], configurable: true });
    await act(async () => input.dispatchEvent(new Event("change", { bubbles: true })));
    expect(requests[0].image).toBe(photo);
    expect(input.value).toBe("");
    await answer(requests[0].answer, [proposal({ title: "A" }), proposal({ title: "B" })]);
    expect(root.querySelector(".tw-capture-review h3")!.textContent).toBe("Found 2 tasks");
  });
});

describe("the review list", () => {
  async function review(candidates: Task[], props: Partial<TaskEditorProps> = {}) {
    const { capture, requests } = fakeCapture();
    const opened = await open({ capture, ...props });
    await type(opened.root, "three things");
    await parseText(opened.root);
    await answer(requests[0].answer, candidates);
    return opened;
  }
  const listed = (root: HTMLElement) =>
    Array.from(root.querySelectorAll(".tw-candidate strong")).map((e) => e.textContent);
  const pickedTitles = (root: HTMLElement) =>
    Array.from(root.querySelectorAll<HTMLInputElement>(".tw-candidate input[type=checkbox]"))
      .filter((box) => box.checked)
      .map((box) => box.getAttribute("aria-label"));
  const three = () => [
    proposal({ id: "a", title: "First" }),
    proposal({ id: "b", title: "Second" }),
    proposal({ id: "c", title: "Third" }),
  ];

  it("keeps the failed and the unsaved candidates listed and picked", async () => {
    const onSave = vi.fn<TaskEditorProps["onSave"]>(async (task) => {
      if (task.id === "b") throw new Error("storage");
    });
    const { root, onClose } = await review(three(), { onSave });
    await click(button(root, "Add 3"));
    expect(onSave.mock.calls.map(([task]) => task.id)).toEqual(["a", "b"]);
    expect(listed(root)).toEqual(["Second", "Third"]);
    expect(pickedTitles(root)).toEqual(["Second", "Third"]);
    expect(root.querySelector(".tw-capture-review [role=alert]")!.textContent).toBe(copy.saveError);
    expect(button(root, "Add 2")!.disabled).toBe(false);
    expect(onClose).not.toHaveBeenCalled();
  });

  it("holds the editor open while the picked candidates are being saved", async () => {
    let release = () => {};
    const onSave = vi.fn<TaskEditorProps["onSave"]>(
      () => new Promise<void>((resolve) => (release = resolve)),
    );
    const { root, onClose } = await review(three(), { onSave });
    await click(button(root, "Add 3"));
    expect(onSave).toHaveBeenCalledTimes(1);
    await act(async () => {
      root
        .querySelector(".tw-editor")!
        .dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    });
    expect(root.textContent).not.toContain("Discard changes?");
    expect(onClose).not.toHaveBeenCalled();
    for (let i = 0; i < 3; i += 1) await act(async () => release());
    expect(onSave).toHaveBeenCalledTimes(3);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("shows nothing when the user declined a save", async () => {
    const onSave = vi.fn(async () => {
      throw new DOMException("Overlap not confirmed", "AbortError");
    });
    const { root } = await review(three(), { onSave });
    await click(button(root, "Add 3"));
    expect(root.querySelector(".tw-capture-review [role=alert]")!.textContent).toBe("");
    expect(listed(root)).toEqual(["First", "Second", "Third"]);
  });

  it("adds only the picked candidates, as prepared tasks, and closes", async () => {
    const { root, onSave, onClose, onDraftChange } = await review([
      proposal({
        id: "a",
        title: "  Call Ann  ",
        taskType: "reminder",
        taskCategory: "reminder",
        scheduledStart: "2026-03-05T09:00:00",
      }),
      proposal({ id: "b", title: "Skip me" }),
    ]);
    await click(root.querySelectorAll<HTMLInputElement>(".tw-candidate input")[1]);
    expect(button(root, "Add 1")).toBeDefined();
    await click(button(root, "Add 1"));
    expect(onSave).toHaveBeenCalledTimes(1);
    const [saved, scope, date, options] = onSave.mock.calls[0];
    expect([scope, date, options]).toEqual([undefined, undefined, undefined]);
    expect(saved).toMatchObject({
      id: "a",
      title: "Call Ann",
      reminderAt: "2026-03-05T09:00:00",
      notificationNotifyAtEnd: false,
    });
    expect(saved.scheduledStart).toBeUndefined();
    expect(onDraftChange).toHaveBeenLastCalledWith(null);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("stays open on the form when the title changed since the text was read", async () => {
    const { capture, requests } = fakeCapture();
    const { root, onClose, onSave } = await open({ capture });
    await type(root, "two things");
    await parseText(root);
    await type(root, "two things, and more");
    await answer(requests[0].answer, [proposal({ title: "One" }), proposal({ title: "Two" })]);
    await click(button(root, "Add 2"));
    expect(onSave).toHaveBeenCalledTimes(2);
    expect(onClose).not.toHaveBeenCalled();
    expect(root.querySelector(".tw-capture-review")).toBeNull();
    expect(title(root).value).toBe("two things, and more");
  });

  it("refuses to add when a picked candidate is invalid", async () => {
    const { root, onSave } = await review([
      proposal({ title: "Fine" }),
      proposal({ title: "   " }),
    ]);
    await click(button(root, "Add 2"));
    expect(onSave).not.toHaveBeenCalled();
    expect(root.querySelector(".tw-capture-review [role=alert]")!.textContent).toBe(
      copy.invalidTitle,
    );
  });

  it("edits a candidate in place, one open at a time, and adds nothing when none is picked", async () => {
    const { root, onSave } = await review(three());
    await click(button(root, `${copy.edit}: First`));
    await click(button(root, `${copy.edit}: Second`));
    expect(root.querySelectorAll(".tw-candidate-fields")).toHaveLength(1);
    const fields = root.querySelector(".tw-candidate-fields")!;
    await act(async () =>
      setValue(
        fields.querySelector<HTMLTextAreaElement>("textarea[name=title]")!,
        "Second, edited",
      ),
    );
    await act(async () =>
      setValue(fields.querySelector<HTMLInputElement>("input[name=start]")!, "2026-03-06"),
    );
    await act(async () =>
      setValue(fields.querySelector<HTMLInputElement>("input[name=startTime]")!, "10:30"),
    );
    expect(listed(root)).toEqual(["First", "Second, edited", "Third"]);
    for (const box of root.querySelectorAll<HTMLInputElement>(".tw-candidate input[type=checkbox]"))
      await click(box);
    expect(button(root, "Add 0")!.disabled).toBe(true);
    await click(root.querySelectorAll<HTMLInputElement>(".tw-candidate input[type=checkbox]")[1]);
    await click(button(root, "Add 1"));
    expect(onSave.mock.calls[0][0]).toMatchObject({
      title: "Second, edited",
      scheduledStart: "2026-03-06T10:30:00",
      startTime: "2026-03-06T10:30:00",
    });
  });

  it("cancel returns to the form", async () => {
    const { root, onDraftChange } = await review(three());
    await click(button(root, copy.cancel));
    expect(root.querySelector(".tw-capture-review")).toBeNull();
    expect(title(root).value).toBe("three things");
    expect(onDraftChange).toHaveBeenLastCalledWith({ task: expect.any(Object) });
  });

  it("adopts a draft's review list arriving while the editor is untouched, not while capture runs", async () => {
    const { capture } = fakeCapture();
    const [a, b] = three();
    const incoming = {
      task: createTask({ title: "from the phone" }),
      candidates: [a, b],
      pickedIds: ["a"],
    };
    const props = { capture, onClose: vi.fn(), onSave: vi.fn(), onDelete: vi.fn() };
    const task = createTask({ id: "new", title: "" });
    const { root } = await open({ capture, task });
    await view!.rerender(
      <TaskEditor task={task} isNew copy={copy} locale="en" {...props} incomingDraft={incoming} />,
    );
    expect(listed(root)).toEqual(["First", "Second"]);
    expect(pickedTitles(root)).toEqual(["First"]);
    await view!.unmount();
    const second = await open({ capture, task });
    await click(button(second.root, copy.voiceInput));
    await view!.rerender(
      <TaskEditor task={task} isNew copy={copy} locale="en" {...props} incomingDraft={incoming} />,
    );
    expect(second.root.querySelector(".tw-capture-review")).toBeNull();
  });

  it("comes back from a draft with its picks", async () => {
    const [a, b] = three();
    const { root } = await open({
      capture: fakeCapture().capture,
      initialDraft: {
        task: createTask({ title: "from the phone" }),
        candidates: [a, b],
        pickedIds: ["b", "gone"],
        sourceText: "from the phone",
      },
    });
    expect(listed(root)).toEqual(["First", "Second"]);
    expect(pickedTitles(root)).toEqual(["Second"]);
  });
});
