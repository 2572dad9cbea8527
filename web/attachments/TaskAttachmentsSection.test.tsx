// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { loadLocale } from "../shell/localisation";
import { render, type Rendered } from "../shell/testing/render";
import { createTask } from "../tasks/taskRecord";
import type { Task, TaskAttachment } from "../tasks/taskTypes";
import { pinnedTaskLists, usePinnedTasks } from "./pinnedTasks";
import { TaskAttachmentsSection } from "./TaskAttachmentsSection";

// The originals live in a map; a test may hold saves back to act while they wait.
const originals = vi.hoisted(() => ({
  files: new Map<string, { mimeType: string; bytes: Uint8Array }>(),
  removed: [] as string[],
  hold: null as Promise<void> | null,
}));

vi.mock("./localAttachmentStore", async (importOriginal) => {
  const real = await importOriginal<typeof import("./localAttachmentStore")>();
  const store = real.createLocalAttachmentStore({
    async saveAttachment(owner, taskId, id, mimeType, bytes) {
      if (originals.hold) await originals.hold;
      if (bytes.length === 0) throw new Error("Unsupported attachment (maximum 20 MB).");
      originals.files.set(`${owner}/${taskId}/${id}`, { mimeType, bytes });
      return { id, mimeType, size: bytes.length };
    },
    async readAttachment(owner, taskId, id) {
      const stored = originals.files.get(`${owner}/${taskId}/${id}`);
      if (!stored) throw new Error("Attachment is unavailable on this computer.");
      return stored;
    },
    async removeAttachment(owner, taskId, id) {
      originals.removed.push(`${owner}/${taskId}/${id}`);
      originals.files.delete(`${owner}/${taskId}/${id}`);
    },
    async purgeAttachmentOwner() {},
  });
  return { ...real, ...store };
});

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

let view: Rendered | null = null;
let changes: Task[];

function entry(kind: TaskAttachment["kind"], id: string): TaskAttachment {
  return {
    id,
    kind,
    fileName: `${id}.bin`,
    mimeType: kind === "photo" ? "image/png" : "audio/mpeg",
    byteSize: 1,
    relativePath: `desktop/o/t/${id}`,
    createdAt: "2026-01-01T00:00:00.000Z",
  };
}

async function show(task: Task = { ...createTask({ title: "T" }), id: "t" }) {
  view = await render(
    <TaskAttachmentsSection
      owner="o"
      task={task}
      locale="en"
      onChange={(next) => changes.push(next)}
    />,
  );
  return view.container;
}

function picker(container: HTMLElement, label: "Add photo" | "Add audio"): HTMLInputElement {
  const found = [...container.querySelectorAll("label")].find((l) => l.textContent === label);
  return found!.querySelector("input")!;
}

async function choose(input: HTMLInputElement, files: File[]) {
  Object.defineProperty(input, "files", { value: files, configurable: true });
  await act(async () => {
    input.dispatchEvent(new Event("change", { bubbles: true }));
  });
  await settle();
}

const png = (name = "photo.png", type = "image/png") =>
  new File([new Uint8Array([137, 80, 78, 71])], name, { type });
const alertText = (container: HTMLElement) =>
  container.querySelector('[role="alert"]')?.textContent;
const buttonNamed = (container: HTMLElement, name: string) =>
  [...container.querySelectorAll("button")].find(
    (b) => b.textContent === name || b.getAttribute("aria-label") === name,
  )!;

beforeAll(() => loadLocale("en"));

beforeEach(() => {
  originals.files.clear();
  originals.removed.length = 0;
  originals.hold = null;
  changes = [];
  URL.createObjectURL = vi.fn(() => "blob:preview");
  URL.revokeObjectURL = vi.fn();
});

afterEach(async () => {
  await view?.unmount();
  view = null;
  vi.unstubAllGlobals();
});

describe("adding files", () => {
  it("stores each picked photo first and then hands the task with its entries on", async () => {
    const container = await show();
    await choose(picker(container, "Add photo"), [png("a.png"), png("b.jpg", "")]);
    expect(changes).toHaveLength(2);
    const entries = changes[1].attachments!;
    expect(entries.map((e) => [e.kind, e.fileName, e.mimeType, e.byteSize])).toEqual([
      ["photo", "a.png", "image/png", 4],
      ["photo", "b.jpg", "image/jpeg", 4],
    ]);
    for (const added of entries) {
      expect(added.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}$/);
      expect(added.relativePath).toBe(`desktop/o/t/${added.id}`);
      expect(added.createdAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
      expect(originals.files.get(`o/t/${added.id}`)?.mimeType).toBe(added.mimeType);
    }
    expect(alertText(container)).toBeUndefined();
  });

  it.each([
    [
      "a PDF through the photo picker",
      "Add photo",
      new File(["%PDF-1.7"], "scan.pdf", { type: "application/pdf" }),
    ],
    ["a text file", "Add audio", new File(["hello"], "notes.txt", { type: "text/plain" })],
    ["a photo through the audio picker", "Add audio", png()],
    ["an empty file", "Add audio", new File([], "empty.mp3", { type: "audio/mpeg" })],
  ] as const)("refuses %s with the save error and changes nothing", async (_, label, file) => {
    const container = await show();
    await choose(picker(container, label), [file]);
    expect(changes).toEqual([]);
    expect(originals.files.size).toBe(0);
    expect(alertText(container)).toBe(
      "Could not save attachment. Maximum 9 of each kind, 20 MB per file.",
    );
  });

  it("takes an M4A file without a type by its name", async () => {
    const container = await show();
    await choose(picker(container, "Add audio"), [new File([new Uint8Array([0, 0])], "Memo.M4A")]);
    expect(changes[0].attachments?.[0]).toMatchObject({ kind: "voice", mimeType: "audio/x-m4a" });
  });

  it("refuses a tenth photo but still accepts a voice memo", async () => {
    const photos = Array.from({ length: 9 }, (_, i) => entry("photo", `p${i}`));
    const container = await show({ ...createTask({ title: "T" }), id: "t", attachments: photos });
    await choose(picker(container, "Add photo"), [png()]);
    expect(changes).toEqual([]);
    expect(alertText(container)).toBe(
      "Could not save attachment. Maximum 9 of each kind, 20 MB per file.",
    );
    await choose(picker(container, "Add audio"), [
      new File(["x"], "a.mp3", { type: "audio/mpeg" }),
    ]);
    expect(changes[0].attachments).toHaveLength(10);
    expect(alertText(container)).toBeUndefined();
  });

  it("counts the files of one batch, so the tenth of a batch is refused", async () => {
    const photos = Array.from({ length: 8 }, (_, i) => entry("photo", `p${i}`));
    const container = await show({ ...createTask({ title: "T" }), id: "t", attachments: photos });
    await choose(picker(container, "Add photo"), [png("9.png"), png("10.png")]);
    expect(changes).toHaveLength(1);
    expect(changes[0].attachments).toHaveLength(9);
    expect(alertText(container)).toContain("Maximum 9 of each kind");
  });

  it("deletes the new original again when the editor closes during the save", async () => {
    let release = () => {};
    originals.hold = new Promise<void>((resolve) => (release = resolve));
    const container = await show();
    await choose(picker(container, "Add photo"), [png()]);
    await view!.unmount();
    view = null;
    release();
    await settle();
    expect(changes).toEqual([]);
    expect(originals.files.size).toBe(0);
    expect(originals.removed).toHaveLength(1);
  });
});

describe("opening and removing", () => {
  it("shows a photo's preview and says so when an original is missing", async () => {
    originals.files.set("o/t/p0", { mimeType: "image/png", bytes: new Uint8Array([1]) });
    const container = await show({
      ...createTask({ title: "T" }),
      id: "t",
      attachments: [entry("photo", "p0"), entry("voice", "v0")],
    });
    await act(async () => buttonNamed(container, "p0.bin").click());
    await settle();
    expect(container.querySelector("img")?.getAttribute("alt")).toBe("Task photo");
    await act(async () => buttonNamed(container, "v0.bin").click());
    await settle();
    expect(alertText(container)).toBe(
      "The original file isn’t on this computer yet. With cloud sync on, try again shortly.",
    );
    await act(async () => buttonNamed(container, "Close preview").click());
    expect(container.querySelector(".workspace-attachment-preview")).toBeNull();
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:preview");
  });

  it("removes the entry from the task and keeps its original", async () => {
    originals.files.set("o/t/p0", { mimeType: "image/png", bytes: new Uint8Array([1]) });
    const container = await show({
      ...createTask({ title: "T" }),
      id: "t",
      attachments: [entry("photo", "p0"), entry("photo", "p1")],
    });
    await act(async () => buttonNamed(container, "Remove p0.bin").click());
    expect(changes[0].attachments?.map((e) => e.id)).toEqual(["p1"]);
    expect(originals.removed).toEqual([]);
  });
});

describe("voice memos", () => {
  // A microphone and a recorder that delivers one chunk when stopped.
  function fakeMicrophone(denied = false) {
    const track = { stop: vi.fn() };
    const stream = { getTracks: () => [track] };
    const getUserMedia = vi.fn(async () => {
      if (denied) throw new DOMException("denied", "NotAllowedError");
      return stream;
    });
    class FakeRecorder {
      state = "inactive";
      mimeType = "audio/webm;codecs=opus";
      ondataavailable: ((event: { data: Blob }) => void) | null = null;
      onstop: (() => void) | null = null;
      start() {
        this.state = "recording";
      }
      stop() {
        this.state = "inactive";
        this.ondataavailable?.({ data: new Blob([new Uint8Array([0x1a, 0x45, 0xdf, 0xa3])]) });
        this.ondataavailable?.({ data: new Blob([]) });
        this.onstop?.();
      }
    }
    vi.stubGlobal("navigator", { ...navigator, mediaDevices: { getUserMedia } });
    vi.stubGlobal("MediaRecorder", FakeRecorder);
    return { track, getUserMedia };
  }

  it("records a memo and adds it as a WebM voice entry", async () => {
    const { track, getUserMedia } = fakeMicrophone();
    vi.spyOn(Date, "now").mockReturnValue(1_767_225_600_000);
    const container = await show();
    await act(async () => buttonNamed(container, "Record memo").click());
    expect(getUserMedia).toHaveBeenCalledWith({ audio: true, video: false });
    expect(container.querySelector('[role="status"]')?.textContent).toBe(
      "Recording. The memo stays on this computer.",
    );
    expect(picker(container, "Add photo").disabled).toBe(true);
    await act(async () => buttonNamed(container, "Stop recording").click());
    await settle();
    expect(track.stop).toHaveBeenCalled();
    const memo = changes[0].attachments![0];
    expect(memo).toMatchObject({
      kind: "voice",
      fileName: "voice-1767225600000.webm",
      mimeType: "audio/webm",
      byteSize: 4,
    });
    expect(originals.files.get(`o/t/${memo.id}`)?.bytes).toEqual(
      new Uint8Array([0x1a, 0x45, 0xdf, 0xa3]),
    );
  });

  it("shows the microphone error when the microphone is refused", async () => {
    fakeMicrophone(true);
    const container = await show();
    await act(async () => buttonNamed(container, "Record memo").click());
    expect(alertText(container)).toMatch(/^Microphone unavailable\./);
    expect(buttonNamed(container, "Record memo")).toBeDefined();
  });

  it("drops a running recording and releases the microphone when the editor closes", async () => {
    const { track } = fakeMicrophone();
    const container = await show();
    await act(async () => buttonNamed(container, "Record memo").click());
    await view!.unmount();
    view = null;
    await settle();
    expect(track.stop).toHaveBeenCalled();
    expect(changes).toEqual([]);
    expect(originals.files.size).toBe(0);
  });
});

describe("pinned task lists", () => {
  function Pin({ tasks }: { tasks: Task[] | null }) {
    usePinnedTasks(tasks);
    return null;
  }

  it("pins a non-empty list while the view is shown and follows a new list", async () => {
    const first = [createTask({ title: "a" })];
    const second = [createTask({ title: "b" })];
    const pinned = await render(<Pin tasks={first} />);
    expect([...pinnedTaskLists]).toEqual([first]);
    await pinned.rerender(<Pin tasks={second} />);
    expect([...pinnedTaskLists]).toEqual([second]);
    await pinned.rerender(<Pin tasks={[]} />);
    expect(pinnedTaskLists.size).toBe(0);
    await pinned.rerender(<Pin tasks={first} />);
    await pinned.unmount();
    expect(pinnedTaskLists.size).toBe(0);
  });
});
