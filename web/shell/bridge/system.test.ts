// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../testing/fakeShell";

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("saveTextFile", () => {
  it.each([
    ["", false],
    ["x".repeat(201), false],
    ["a/b.json", false],
    ["a\\b.json", false],
    ["line\nbreak.csv", false],
    ["x".repeat(200), true],
    ["tasks\u007f.json", true],
    ["任務 2025.ics", true],
  ])("%j accepted: %s", async (name, accepted) => {
    vi.resetModules();
    vi.useFakeTimers();
    URL.createObjectURL = vi.fn(() => "blob:file");
    URL.revokeObjectURL = vi.fn();
    const click = vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(() => {});
    const { saveTextFile } = await import("./system");
    if (!accepted) {
      await expect(saveTextFile(name, "text")).rejects.toThrow("Invalid export filename.");
      return;
    }
    await saveTextFile(name, "text", "text/csv");
    const blob = vi.mocked(URL.createObjectURL).mock.calls[0][0] as Blob;
    expect(blob.type).toBe("text/csv;charset=utf-8");
    expect(click).toHaveBeenCalledOnce();
    expect((click.mock.contexts[0] as HTMLAnchorElement).download).toBe(name);
    expect(document.querySelector("a")).toBeNull();
    vi.advanceTimersByTime(9_999);
    expect(URL.revokeObjectURL).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:file");
  });
});

describe("shell-only services", () => {
  it("have their fallbacks outside the shell", async () => {
    vi.resetModules();
    const system = await import("./system");
    await expect(system.getAutostart()).resolves.toBe(false);
    await expect(system.setAutostart(false)).resolves.toBeUndefined();
    await expect(system.setAutostart(true)).rejects.toThrow(
      "Startup requires the installed desktop application.",
    );
    await expect(system.startOAuthLoopback()).rejects.toThrow(
      "Browser login requires the installed desktop application.",
    );
    await expect(system.reauthorizeApple()).rejects.toBe("unavailable");
    await expect(system.speechStart("en-US")).rejects.toThrow();
  });

  it("send the tray labels with an absent widget label as null", async () => {
    vi.resetModules();
    const shell = installFakeShell();
    const system = await import("./system");
    await system.setTrayLabels("Open", "Quit", "Vellacor");
    await system.speechStart("en-US");
    expect(shell.calls).toEqual([
      {
        command: "set_tray_labels",
        args: { open: "Open", quit: "Quit", tooltip: "Vellacor", widget: null },
      },
      { command: "speech_start", args: { locale: "en-US", mode: "online" } },
    ]);
  });
});
