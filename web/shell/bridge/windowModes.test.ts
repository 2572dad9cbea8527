import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "../testing/fakeShell";

type Modes = typeof import("./windowModes");

let shell: FakeShell;
let modes: Modes;

interface Screen {
  maximized?: boolean;
  inner?: { width: number; height: number; scaleFactor: number };
  bounds?: { x: number; y: number; width: number; height: number };
  area?: { x: number; y: number; width: number; height: number } | null;
}

// A fresh bridge (first use of companion mode) over a shell with the given window.
async function loadWithWindow(screen: Screen) {
  vi.resetModules();
  shell = installFakeShell();
  shell.answer("window_is_maximized", () => screen.maximized ?? false);
  shell.answer(
    "window_inner_size",
    () => screen.inner ?? { width: 1000, height: 700, scaleFactor: 1 },
  );
  shell.answer(
    "window_outer_bounds",
    () => screen.bounds ?? { x: 0, y: 0, width: 100, height: 100 },
  );
  shell.answer("window_work_area", () =>
    screen.area === undefined ? { x: 0, y: 0, width: 1920, height: 1080 } : screen.area,
  );
  modes = await import("./windowModes");
}

const sizes = (command: string) =>
  shell.calls.filter((call) => call.command === command).map((call) => call.args);

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("companion and workspace window", () => {
  it("shrinks to the companion and remembers a large enough workspace size", async () => {
    await loadWithWindow({ inner: { width: 2800, height: 1800, scaleFactor: 2 } });
    await modes.setCompanionMode();
    expect(shell.calls.map(({ command, args }) => [command, args])).toEqual([
      ["window_is_maximized", {}],
      ["window_inner_size", {}],
      ["window_set_min_size", { width: 180, height: 210 }],
      ["window_set_size", { width: 180, height: 210 }],
      ["window_set_always_on_top", { onTop: true }],
      ["set_window_buttons", { visible: false }],
    ]);
    shell.calls.length = 0;
    await modes.setWorkspaceMode(true);
    expect(sizes("set_window_buttons")).toEqual([{ visible: true }]);
    expect(sizes("window_set_min_size")).toEqual([{ width: 760, height: 540 }]);
    expect(sizes("window_set_size")).toEqual([{ width: 1400, height: 900 }]);
    expect(sizes("window_set_always_on_top")).toEqual([{ onTop: true }]);
  });

  it("keeps the remembered size when companion mode begins from a small window", async () => {
    await loadWithWindow({ inner: { width: 700, height: 500, scaleFactor: 1 } });
    await modes.setCompanionMode();
    await modes.setWorkspaceMode();
    expect(sizes("window_set_size")).toEqual([
      { width: 180, height: 210 },
      { width: 1180, height: 780 },
    ]);
    expect(sizes("window_set_min_size").at(-1)).toEqual({ width: 760, height: 540 });
    expect(sizes("window_set_always_on_top").at(-1)).toEqual({ onTop: false });
  });

  it("maximises again, without clamping, a window that was maximised", async () => {
    await loadWithWindow({ maximized: true });
    await modes.setCompanionMode();
    expect(shell.commands()).toContain("window_unmaximize");
    shell.calls.length = 0;
    await modes.setWorkspaceMode();
    expect(shell.commands()).toContain("window_maximize");
    expect(shell.commands()).not.toContain("window_work_area");
    expect(shell.commands()).not.toContain("window_set_position");
  });

  const area = { x: 0, y: 25, width: 1920, height: 1055 };
  it.each([
    [
      "off the right and top edges",
      { x: 1700, y: 10, width: 1400, height: 900 },
      { x: 520, y: 25 },
    ],
    [
      "off the left and bottom edges",
      { x: -300, y: 900, width: 800, height: 600 },
      { x: 0, y: 480 },
    ],
    ["longer than the work area", { x: 300, y: 200, width: 2400, height: 1200 }, { x: 0, y: 25 }],
    ["inside the work area", { x: 100, y: 100, width: 800, height: 600 }, null],
  ])("clamps a window %s into the work area", async (_, bounds, moved) => {
    await loadWithWindow({ bounds, area });
    await modes.setWorkspaceMode();
    expect(sizes("window_set_position")).toEqual(moved ? [moved] : []);
  });

  it("leaves the position alone when the window is on no monitor", async () => {
    await loadWithWindow({ area: null });
    await modes.setWorkspaceMode();
    expect(shell.commands()).not.toContain("window_set_position");
  });

  it("goes on when the title-bar buttons or the clamp fail", async () => {
    await loadWithWindow({});
    shell.answer("set_window_buttons", () => Promise.reject("Main window is unavailable."));
    shell.answer("window_outer_bounds", () => Promise.reject("no window"));
    await expect(modes.setCompanionMode()).resolves.toBeUndefined();
    await expect(modes.setWorkspaceMode()).resolves.toBeUndefined();
  });

  it("rejects when resizing fails", async () => {
    await loadWithWindow({});
    shell.answer("window_set_size", () => Promise.reject("Window could not be resized."));
    await expect(modes.setCompanionMode()).rejects.toBe("Window could not be resized.");
  });

  it("sets the compact and roomy sizes", async () => {
    await loadWithWindow({});
    await modes.setCompactMode(true);
    await modes.setCompactMode(false);
    expect(sizes("window_set_min_size")).toEqual([
      { width: 180, height: 210 },
      { width: 360, height: 520 },
    ]);
    expect(sizes("window_set_size")).toEqual([
      { width: 180, height: 210 },
      { width: 400, height: 650 },
    ]);
  });
});

describe("window operations in the browser", () => {
  beforeEach(() => {
    vi.resetModules();
  });

  it("do nothing without the shell", async () => {
    const browser = await import("./windowModes");
    await expect(browser.setCompanionMode()).resolves.toBeUndefined();
    await expect(browser.setWorkspaceMode()).resolves.toBeUndefined();
    await expect(browser.closeWindow()).resolves.toBeUndefined();
    await expect(browser.setAlwaysOnTop(true)).resolves.toBeUndefined();
  });
});
