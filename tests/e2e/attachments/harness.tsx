// The editor's attachment section over a real workspace store in the real window. The
// page adds photos through the section's own picker, records a memo from WebKit's mock
// microphone, and stops at each checkpoint so the test program can look at the data folder.
import { useSyncExternalStore } from "react";
import { createRoot } from "react-dom/client";
import { PNG, sleep, until } from "../harnessPage";
import { readLocalAttachment } from "../../../web/attachments/localAttachmentStore";
import { TaskAttachmentsSection } from "../../../web/attachments/TaskAttachmentsSection";
import { invoke } from "../../../web/shell/bridge/native";
import { loadLocale } from "../../../web/shell/localisation";
import { writeWorkspace } from "../../../web/app/startup/storedWorkspace";
import { createWorkspaceStore } from "../../../web/tasks/store/workspaceStore";
import { createTask } from "../../../web/tasks/taskRecord";
import type { Task } from "../../../web/tasks/taskTypes";
import { createWorkspace } from "../../../web/tasks/workspace";

const OWNER = "guest";
const workspace = createWorkspace("en");
workspace.accounts[OWNER].tasks = [{ ...createTask({ title: "Attachments" }), id: "task-1" }];
const store = createWorkspaceStore(workspace, writeWorkspace);

const currentTask = () => store.getSnapshot().data.accounts[OWNER].tasks[0];
const replaceTask = (task: Task) =>
  store.update((document) => ({
    ...document,
    accounts: { ...document.accounts, [OWNER]: { ...document.accounts[OWNER], tasks: [task] } },
  }));

function Harness() {
  const state = useSyncExternalStore(store.subscribe, store.getSnapshot);
  const task = state.data.accounts[OWNER].tasks[0];
  return <TaskAttachmentsSection owner={OWNER} task={task} locale="en" onChange={replaceTask} />;
}

const photoPicker = () =>
  [...document.querySelectorAll("label")]
    .find((label) => label.textContent === "Add photo")
    ?.querySelector("input");

function choosePhotos(count: number) {
  const input = photoPicker()!;
  const transfer = new DataTransfer();
  for (let i = 0; i < count; i++) {
    transfer.items.add(new File([PNG], `photo-${i}.png`, { type: "image/png" }));
  }
  input.files = transfer.files;
  input.dispatchEvent(new Event("change", { bubbles: true }));
}

const button = (text: string) =>
  [...document.querySelectorAll("button")].find((b) => b.textContent === text);
const alertText = () => document.querySelector('[role="alert"]')?.textContent ?? "";
const entries = () => currentTask().attachments ?? [];

// The test program answers once it has checked the data folder; a failed check ends it.
async function checkpoint(name: string, details: Record<string, unknown> = {}) {
  if (!(await store.flush())) throw new Error("the workspace was not saved");
  await invoke("notify", { title: "vellacor-e2e", body: JSON.stringify({ name, ...details }) });
}

// Whether WebKit can load the original as audio: its duration becomes known.
function playable(blob: Blob): Promise<boolean> {
  return new Promise((resolve) => {
    const audio = new Audio();
    const url = URL.createObjectURL(blob);
    const done = (ok: boolean) => {
      URL.revokeObjectURL(url);
      resolve(ok);
    };
    audio.onloadedmetadata = () => done(true);
    audio.onerror = () => done(false);
    setTimeout(() => done(false), 10_000);
    audio.src = url;
  });
}

async function run() {
  await until(photoPicker, "the section");
  choosePhotos(1);
  await until(() => entries().length === 1, "the first photo");
  await checkpoint("one-photo", { entries: entries() });

  choosePhotos(8);
  await until(() => entries().length === 9, "nine photos");
  await until(() => !button("Record memo")?.disabled, "the section to be idle");
  choosePhotos(1);
  const refused = await until(() => alertText(), "the tenth photo's refusal");
  await checkpoint("tenth-photo", { alert: refused, entries: entries() });

  // The microphone is granted to this window's own page (WebKit's mock device here).
  const microphone = await navigator.mediaDevices.getUserMedia({ audio: true, video: false });
  const tracks = microphone.getAudioTracks().length;
  microphone.getTracks().forEach((track) => track.stop());
  const recorderSupported = ["audio/webm", "audio/ogg", "audio/mp4", "video/webm"].some((type) =>
    MediaRecorder.isTypeSupported(type),
  );
  await checkpoint("microphone", { tracks, recorderSupported });
  if (!recorderSupported) return;

  button("Record memo")!.click();
  await until(() => button("Stop recording"), "the recording to start", 10_000).catch(() => {
    throw new Error(`recording did not start: ${alertText()}`);
  });
  await sleep(1500);
  button("Stop recording")!.click();
  const memo = await until(
    () => entries().find((entry) => entry.kind === "voice") ?? (alertText() && false),
    "the voice memo",
  );
  const original = await readLocalAttachment(OWNER, currentTask().id, memo.id);
  await checkpoint("voice", { memo, playable: await playable(original) });
}

// The section's texts are English once the English texts have arrived.
loadLocale("en")
  .then(() => {
    createRoot(document.getElementById("root")!).render(<Harness />);
    return run();
  })
  .catch((error: unknown) =>
    invoke("notify", {
      title: "vellacor-e2e",
      body: JSON.stringify({ name: "error", message: String(error), alert: alertText() }),
    }),
  );
