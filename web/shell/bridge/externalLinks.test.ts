import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../testing/fakeShell";

afterEach(() => {
  vi.unstubAllGlobals();
});

const refused = "This external URL is not permitted.";

describe("openExternal", () => {
  it.each([
    ["https://vellacor.app/downloads", true],
    ["https://www.vellacor.app/", true],
    ["https://vellacor.app:443/pricing", true],
    ["https://vellacor.supabase.co/auth/v1/authorize?provider=github", true],
    ["https://api2.vellacor.app/auth/v1/authorize", true],
    ["http://vellacor.app/", false],
    ["https://user@vellacor.app/", false],
    ["https://:secret@vellacor.app/", false],
    ["https://vellacor.app:8443/", false],
    ["https://vellacor.supabase.co/auth/v1/token", false],
    ["https://vellacor.supabase.co/auth/v1/authorize/", false],
    ["https://evil.example/auth/v1/authorize", false],
    ["https://vellacor.app.evil.example/", false],
    ["https://shop.vellacor.app/", false],
  ])("%s permitted: %s", async (url, permitted) => {
    vi.resetModules();
    const shell = installFakeShell();
    const { openExternal } = await import("./externalLinks");
    if (permitted) {
      await openExternal(url);
      expect(shell.calls).toEqual([{ command: "open_external", args: { url: new URL(url).href } }]);
    } else {
      await expect(openExternal(url)).rejects.toThrow(refused);
      expect(shell.calls).toEqual([]);
    }
  });

  it("rejects a text that is not a URL with the parser's error", async () => {
    vi.resetModules();
    const { openExternal } = await import("./externalLinks");
    await expect(openExternal("not a url")).rejects.toThrow(TypeError);
  });

  it("opens a permitted link in a new browsing context outside the shell", async () => {
    vi.resetModules();
    const open = vi.fn();
    vi.stubGlobal("window", { open });
    const { openExternal } = await import("./externalLinks");
    await openExternal("https://vellacor.app/help");
    expect(open).toHaveBeenCalledWith("https://vellacor.app/help", "_blank", "noopener,noreferrer");
  });
});
