// The diary panel over the stored workspace in the real window, signed out. On a fresh data
// folder the page adds a photo through the panel's own picker; when the stored diary already
// holds it (the program was started again), the page waits until the photo is drawn. Each
// ends at a checkpoint where the test program looks at the data folder.
import { useSyncExternalStore } from "react";
import { createRoot } from "react-dom/client";
import { PNG, sleep, until } from "../harnessPage";
import { invoke } from "../../../web/shell/bridge/native";
import { readWorkspace, writeWorkspace } from "../../../web/app/startup/storedWorkspace";
import { createWorkspaceStore } from "../../../web/tasks/store/workspaceStore";
import { createWorkspace, validateWorkspace } from "../../../web/tasks/workspace";
import { DiaryPanel } from "../../../web/trackers/diary/DiaryPanel";
import { normalizeDiaryJournal, type DiaryJournal } from "../../../web/trackers/diary/diaryJournal";

const OWNER = "guest";
const DAY = "2026-03-12";
const now = () => new Date(`${DAY}T12:00:00`);

const alertText = () => document.querySelector('[role="alert"]')?.textContent ?? "";

async function run() {
  const stored = await readWorkspace();
  const store = createWorkspaceStore(
    stored === null ? createWorkspace("en") : validateWorkspace(stored),
    writeWorkspace,
  );
  const journal = () =>
    normalizeDiaryJournal(store.getSnapshot().data.accounts[OWNER].diaryJournal);
  const update = (change: (journal: DiaryJournal) => DiaryJournal) =>
    store.update((document) => {
      const account = document.accounts[OWNER];
      const diaryJournal = change(normalizeDiaryJournal(account.diaryJournal));
      return {
        ...document,
        accounts: { ...document.accounts, [OWNER]: { ...account, diaryJournal } },
      };
    });
  const photos = () => journal().entries[DAY]?.photos ?? [];
  const restarted = photos().length > 0;

  function Harness() {
    useSyncExternalStore(store.subscribe, store.getSnapshot);
    return (
      <DiaryPanel
        locale="en"
        journal={journal()}
        onUpdate={update}
        now={now}
        owner={OWNER}
        userId={null}
        cloud={null}
      />
    );
  }
  createRoot(document.getElementById("root")!).render(<Harness />);

  if (!restarted) {
    const input = await until(
      () => document.querySelector<HTMLInputElement>(".diary-panel input[type=file]"),
      "the panel",
    );
    const transfer = new DataTransfer();
    transfer.items.add(new File([PNG], "river.png", { type: "image/png" }));
    input.files = transfer.files;
    input.dispatchEvent(new Event("change", { bubbles: true }));
    await until(() => photos().length === 1 || (alertText() && false), "the photo");
  }
  const image = await until(() => {
    const shown = document.querySelector<HTMLImageElement>(".diary-photo-card img");
    return shown?.complete && shown.naturalWidth > 0 ? shown : undefined;
  }, "the photo to be drawn");
  if (!(await store.flush())) throw new Error("the workspace was not saved");
  await invoke("notify", {
    title: "vellacor-e2e",
    body: JSON.stringify({
      name: restarted ? "restarted" : "added",
      photos: photos(),
      width: image.naturalWidth,
    }),
  });
}

run().catch((error: unknown) =>
  invoke("notify", {
    title: "vellacor-e2e",
    body: JSON.stringify({ name: "error", message: String(error), alert: alertText() }),
  }),
);
