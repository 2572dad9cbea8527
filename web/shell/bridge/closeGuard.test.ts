import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, settle, type FakeShell } from "../testing/fakeShell";

type Bridge = typeof import("./closeGuard");

let shell: FakeShell;
let bridge: Bridge;

// The shell refuses every close and reports it to the page as a close request.
async function loadWithShell() {
  vi.resetModules();
  shell = installFakeShell();
  shell.answer("window_close", () => shell.emit("desktop-close-requested"));
  bridge = await import("./closeGuard");
}

function deferred() {
  let resolve!: (value: boolean) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<boolean>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const finishes = () =>
  shell.calls.filter((call) => call.command === "finish_close").map((call) => call.args.quit);

describe("close guard", () => {
  beforeEach(loadWithShell);
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it("saves, then hides the window on a plain close", async () => {
    await bridge.guardClose(async () => true);
    shell.emit("desktop-close-requested");
    await settle();
    expect(finishes()).toEqual([false]);
  });

  it("leaves the window open when the save fails, and hides it on the next close", async () => {
    let saved = false;
    await bridge.guardClose(async () => saved);
    shell.emit("desktop-close-requested");
    await settle();
    expect(finishes()).toEqual([]);
    saved = true;
    shell.emit("desktop-close-requested");
    await settle();
    expect(finishes()).toEqual([false]);
  });

  it("ends the handling quietly when the save step throws", async () => {
    const save = vi.fn().mockRejectedValueOnce(new Error("disk full")).mockResolvedValue(true);
    await bridge.guardClose(save);
    shell.emit("desktop-close-requested");
    await settle();
    shell.emit("desktop-close-requested");
    await settle();
    expect(finishes()).toEqual([false]);
  });

  it("handles one close at a time", async () => {
    const save = deferred();
    const step = vi.fn(() => save.promise);
    await bridge.guardClose(step);
    shell.emit("desktop-close-requested");
    shell.emit("desktop-close-requested");
    await settle();
    save.resolve(true);
    await settle();
    expect(step).toHaveBeenCalledTimes(1);
    expect(finishes()).toEqual([false]);
  });

  it("quits after saving when the shell asks to quit", async () => {
    await bridge.guardClose(async () => true);
    shell.emit("desktop-quit-requested");
    await settle();
    expect(shell.commands()).toEqual(["window_close", "finish_close"]);
    expect(finishes()).toEqual([true]);
  });

  it("quits when the quit request arrives while a plain close is saving", async () => {
    const save = deferred();
    await bridge.guardClose(() => save.promise);
    shell.emit("desktop-close-requested");
    await settle();
    shell.emit("desktop-quit-requested");
    await settle();
    save.resolve(true);
    await settle();
    expect(finishes()).toEqual([true]);

    // The quit was used up: the next close is a plain one again.
    shell.emit("desktop-close-requested");
    await settle();
    expect(finishes()).toEqual([true, false]);
  });

  it("keeps a quit that arrived during a failed save for the next close", async () => {
    const first = deferred();
    const step = vi.fn().mockReturnValueOnce(first.promise).mockResolvedValue(true);
    await bridge.guardClose(step);
    shell.emit("desktop-close-requested");
    shell.emit("desktop-quit-requested");
    first.resolve(false);
    await settle();
    expect(finishes()).toEqual([]);
    shell.emit("desktop-close-requested");
    await settle();
    expect(finishes()).toEqual([true]);
  });

  it("a quit taken by a failed save does not come back", async () => {
    let saved = false;
    await bridge.guardClose(async () => saved);
    shell.emit("desktop-quit-requested");
    await settle();
    saved = true;
    shell.emit("desktop-close-requested");
    await settle();
    expect(finishes()).toEqual([false]);
  });

  it("quitDesktop closes the window so that the guard saves and quits", async () => {
    await bridge.guardClose(async () => true);
    await bridge.quitDesktop();
    await settle();
    expect(finishes()).toEqual([true]);
  });

  it("stops answering close requests once removed", async () => {
    const remove = await bridge.guardClose(async () => true);
    remove();
    shell.emit("desktop-close-requested");
    shell.emit("desktop-quit-requested");
    await settle();
    expect(shell.commands()).toEqual([]);
  });
});

describe("close guard in the browser", () => {
  it("does nothing without the shell", async () => {
    vi.resetModules();
    const { guardClose, quitDesktop } = await import("./closeGuard");
    const save = vi.fn(async () => true);
    const remove = await guardClose(save);
    remove();
    await quitDesktop();
    expect(save).not.toHaveBeenCalled();
  });
});
