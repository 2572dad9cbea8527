import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../testing/fakeShell";

const LINUX = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)";
const MAC = "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15";
const WINDOWS = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36";

afterEach(() => {
  vi.unstubAllGlobals();
  vi.resetModules();
});

// The platform module as a page with this user agent sees it, in the shell or a browser.
async function platform(userAgent: string, inShell: boolean) {
  vi.stubGlobal("navigator", { userAgent });
  if (inShell) installFakeShell();
  else vi.stubGlobal("window", {});
  vi.resetModules();
  const module = await import("./platform");
  return {
    macOS: module.isMacOS,
    windows: module.isWindows,
    linuxShell: module.isLinuxShell,
    name: module.platformName,
    label: module.shortcutLabel("k"),
    accelerator: module.shortcutAccelerator("k"),
  };
}

describe("platform", () => {
  it.each([
    [
      "the Linux shell",
      LINUX,
      true,
      // The shell takes the macOS branches of the page, but names no platform and keeps Ctrl.
      {
        macOS: true,
        windows: false,
        linuxShell: true,
        name: null,
        label: "Ctrl+K",
        accelerator: "Control+k",
      },
    ],
    [
      "a macOS browser",
      MAC,
      false,
      {
        macOS: true,
        windows: false,
        linuxShell: false,
        name: "macOS",
        label: "⌘K",
        accelerator: "Meta+k",
      },
    ],
    [
      "a Windows browser",
      WINDOWS,
      false,
      {
        macOS: false,
        windows: true,
        linuxShell: false,
        name: "Windows",
        label: "Ctrl+K",
        accelerator: "Control+k",
      },
    ],
    [
      "a Linux browser",
      LINUX,
      false,
      {
        macOS: false,
        windows: false,
        linuxShell: false,
        name: null,
        label: "Ctrl+K",
        accelerator: "Control+k",
      },
    ],
  ])("in %s", async (_, agent, inShell, expected) => {
    expect(await platform(agent, inShell)).toEqual(expected);
  });
});
