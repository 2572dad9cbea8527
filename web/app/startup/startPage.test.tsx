// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { installFakeShell, settle, type FakeShell } from "../../shell/testing/fakeShell";
import { fakeMatchMedia } from "../../shell/testing/render";
import { createWorkspace } from "../../tasks/workspace";
import type { Workspace } from "../../tasks/workspaceTypes";

let shell: FakeShell;
let root: Root | undefined;
let container: HTMLElement;
let startPage: (root: Root) => Promise<void>;

// The page's modules are loaded once, inside the shell: they read whether they run in the
// desktop shell when they load. Every test then gets a fresh shell with its own listeners.
beforeAll(async () => {
  installFakeShell();
  ({ startPage } = await import("./startPage"));
  // The today page's view too, the page shown first, so no test waits for its first import.
  await import("../../tasks/pages/TaskPagesView");
  // And the chunks the page fetches once it is idle, which may be after the last test.
  await import("../../parcels/ledger/parcelController");
  await import("../../cloud/sync/localChanges");
  vi.unstubAllGlobals();
}, 60_000);

// Starts the page inside a fake desktop shell that answers the two reads as given.
async function start(answers: { workspace?: () => unknown; snapshot?: () => unknown }) {
  shell = installFakeShell();
  vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia);
  shell.answer("read_workspace", answers.workspace ?? (() => null));
  shell.answer("read_snapshot", answers.snapshot ?? (() => null));
  shell.answer("window_close", () => shell.emit("desktop-close-requested"));
  container = document.createElement("div");
  document.body.append(container);
  const created = createRoot(container);
  root = created;
  await act(() => startPage(created));
  await act(settle);
}

function preferLanguages(...languages: string[]) {
  vi.spyOn(navigator, "languages", "get").mockReturnValue(languages);
}

const writes = () =>
  shell.calls
    .filter((call) => call.command === "write_workspace")
    .map((call) => call.args.value as Workspace);

const alwaysOnTopCalls = () =>
  shell.calls
    .filter((call) => call.command === "window_set_always_on_top")
    .map((call) => call.args.onTop);

async function click(label: string) {
  const button = container.querySelector<HTMLElement>(`[aria-label="${label}"]`);
  expect(button, label).not.toBeNull();
  await act(async () => {
    button!.click();
    await settle();
  });
  await act(settle);
}

afterEach(async () => {
  await act(async () => root?.unmount());
  root = undefined;
  container.remove();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("page start-up", () => {
  it.each([
    [
      "a stored document that fails its check",
      { workspace: () => ({ version: 2, owner: "guest" }) },
    ],
    // Its language's texts are fetched while it is checked; the screen keeps the boot language.
    [
      "a stored document in German that fails its check",
      { workspace: () => ({ version: 2, owner: "guest", settings: { locale: "de" } }) },
    ],
    [
      "a failing read",
      {
        workspace: () => {
          throw new Error("Stored data is damaged; the original data was preserved.");
        },
      },
    ],
    ["a damaged legacy snapshot", { snapshot: () => ({ version: 1, tasks: "none" }) }],
  ])("shows the boot error screen for %s and writes nothing", async (_, answers) => {
    await start(answers);
    const screen = container.querySelector("main.boot-error[role=alert]");
    expect(screen?.querySelector("h1")?.textContent).toBe("Couldn’t read your saved data.");
    expect(screen?.querySelector("button.primary")?.textContent).toBe("Reopen");
    expect(container.querySelector(".desktop-workspace")).toBeNull();
    expect(shell.commands()).not.toContain("write_workspace");
  });

  it.each([
    ["zh-Hant-TW", "無法讀取已保存的資料。", "退出 Vellacor"],
    ["zh-CN", "无法读取已保存的数据。", "退出 Vellacor"],
  ])(
    "speaks Chinese on the boot error screen when the preferred language is %s",
    async (language, heading, quit) => {
      preferLanguages(language);
      await start({ workspace: () => ({ version: 3 }) });
      expect(container.querySelector("h1")?.textContent).toBe(heading);
      expect(container.querySelectorAll("button")[1].textContent).toBe(quit);
    },
  );

  it("quits through the close guard from the boot error screen", async () => {
    await start({ workspace: () => ({ version: 3 }) });
    await act(async () => {
      container.querySelectorAll("button")[1].click();
      await settle();
    });
    await act(settle);
    expect(shell.calls.find((call) => call.command === "finish_close")?.args).toEqual({
      quit: true,
    });
  });

  it("starts a new default document in the negotiated locale and writes it only with the first change", async () => {
    preferLanguages("fr-BE", "en");
    await start({});
    expect(container.querySelector(".desktop-workspace")).not.toBeNull();
    expect(document.documentElement.lang).toBe("fr-FR");
    expect(writes()).toEqual([]);

    await click("Keep on top");
    expect(alwaysOnTopCalls()).toEqual([false, true]);
    expect(writes()).toHaveLength(1);
    const [written] = writes();
    expect(written.settings.locale).toBe("fr-FR");
    expect(written.settings.alwaysOnTop).toBe(true);
  });

  it("migrates a legacy snapshot without its timer and keeps it unwritten until a change", async () => {
    const task = (id: string, title: string) => ({
      id,
      title,
      completed: false,
      estimatedMinutes: 25,
      createdAt: 1_700_000_000_000,
      updatedAt: 1_700_000_000_000,
    });
    await start({
      snapshot: () => ({
        version: 1,
        tasks: [task("a", "Read"), task("b", "Write")],
        timer: { taskId: "a", durationMs: 1_500_000, remainingMs: 1_500_000, endsAt: null },
        settings: { locale: "en", alwaysOnTop: false },
      }),
    });
    expect(writes()).toEqual([]);
    await click("Keep on top");
    const [written] = writes();
    expect(written.accounts.guest.tasks.map((entry) => entry.title)).toEqual(["Read", "Write"]);
    expect(written.timer).toBeNull();
  });

  it("starts from a stored document, applies its always-on-top setting and keeps closes waiting for the save", async () => {
    const stored = createWorkspace("en");
    stored.settings.alwaysOnTop = true;
    await start({ workspace: () => structuredClone(stored) });
    expect(shell.commands()).not.toContain("read_snapshot");
    expect(alwaysOnTopCalls()).toEqual([true]);

    shell.answer("write_workspace", () => {
      throw new Error("Changes could not replace stored data; previous data was preserved.");
    });
    await click("Keep on top");
    expect(container.querySelector(".workspace-error")?.textContent).toContain(
      "Changes are not saved. Retry before leaving.",
    );
    shell.emit("desktop-close-requested");
    await act(settle);
    expect(shell.commands()).not.toContain("finish_close");

    shell.answer("write_workspace", () => null);
    shell.emit("desktop-close-requested");
    await act(settle);
    expect(shell.calls.find((call) => call.command === "finish_close")?.args).toEqual({
      quit: false,
    });
    expect(writes().at(-1)?.settings.alwaysOnTop).toBe(false);
  });

  it("keeps the setting and says so when the window cannot be kept on top", async () => {
    await start({ workspace: () => createWorkspace("en") });
    shell.answer("window_set_always_on_top", () => {
      throw new Error("The window is gone.");
    });
    await click("Keep on top");
    expect(container.querySelector(".workspace-status")?.textContent).toContain(
      "Could not keep the window on top. Please retry.",
    );
    expect(writes()).toEqual([]);
    await click("Close");
    expect(container.querySelector(".workspace-status")).toBeNull();
  });

  it("asks before the page unloads while changes are not stored", async () => {
    await start({ workspace: () => createWorkspace("en") });
    shell.answer("write_workspace", () => new Promise(() => {}));
    await click("Keep on top");
    const leaving = new Event("beforeunload", { cancelable: true });
    window.dispatchEvent(leaving);
    expect(leaving.defaultPrevented).toBe(true);
  });
});
