import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "../testing/fakeShell";
import { memoryStorage } from "../testing/memoryStorage";

type Documents = typeof import("./storedDocuments");

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("stored documents in the browser preview", () => {
  let documents: Documents;

  beforeEach(async () => {
    vi.resetModules();
    vi.stubGlobal("localStorage", memoryStorage());
    vi.stubGlobal("sessionStorage", memoryStorage());
    documents = await import("./storedDocuments");
  });

  it("writes and reads back a workspace", async () => {
    expect(await documents.readWorkspace()).toBeNull();
    await documents.writeWorkspace({ version: 2, owner: "guest" });
    expect(await documents.readWorkspace()).toEqual({ version: 2, owner: "guest" });
  });

  it.each([
    ["a text version", { version: "2" }],
    ["another version", { version: 1 }],
    ["an array", [2]],
    ["null", null],
  ])("refuses to write %s", async (_, document) => {
    await expect(documents.writeWorkspace(document)).rejects.toThrow(
      "Unsupported workspace format; stored data was preserved.",
    );
    expect(localStorage.length).toBe(0);
  });

  it("never writes over a damaged stored workspace", async () => {
    localStorage.setItem("vellacor-desktop-workspace-v2", '{"version":3}');
    await expect(documents.writeWorkspace({ version: 2 })).rejects.toThrow(
      "Unsupported workspace format; the original data was preserved.",
    );
    localStorage.setItem("vellacor-desktop-workspace-v2", "{not json");
    await expect(documents.writeWorkspace({ version: 2 })).rejects.toThrow(SyntaxError);
    expect(localStorage.getItem("vellacor-desktop-workspace-v2")).toBe("{not json");
  });

  // Heavy and free of dates, so it runs in one process time zone only.
  it.runIf(process.env.TZ === "UTC")(
    "stores exactly 64 MiB of UTF-8 and refuses one byte more",
    async () => {
      const limit = 67_108_864;
      const frame = JSON.stringify({ version: 2, pad: "" }).length;
      // Each "é" is two bytes of UTF-8: the limit counts bytes, not characters.
      const pad = "é".repeat(1000) + "a".repeat(limit - frame - 2000);
      await documents.writeWorkspace({ version: 2, pad });
      expect(localStorage.getItem("vellacor-desktop-workspace-v2")?.length).toBe(limit - 1000);
      await expect(documents.writeWorkspace({ version: 2, pad: pad + "x" })).rejects.toThrow(
        "Workspace is too large.",
      );
    },
    60_000,
  );

  it("reads a snapshot only when it is an object", async () => {
    expect(await documents.readSnapshot()).toBeNull();
    await documents.writeSnapshot({ tasks: [] });
    expect(await documents.readSnapshot()).toEqual({ tasks: [] });
    localStorage.setItem("vellacor-desktop-v1", "[1]");
    await expect(documents.readSnapshot()).rejects.toThrow(
      "Stored data has no valid snapshot; the original data was preserved.",
    );
  });

  it("refuses a snapshot without a JSON form", async () => {
    const circular: Record<string, unknown> = {};
    circular.self = circular;
    for (const value of [undefined, () => 1, circular]) {
      await expect(documents.writeSnapshot(value)).rejects.toThrow(
        "Snapshot must be JSON serializable.",
      );
    }
  });

  it("keeps the session as given, and only when it is an object", async () => {
    const session = '{ "access_token": "t" }';
    await documents.writeAuth(session);
    expect(await documents.readAuth()).toBe(session);
    for (const invalid of ["[]", "null", "text"]) {
      await expect(documents.writeAuth(invalid)).rejects.toThrow("Invalid session storage.");
    }
    await documents.writeAuth(null);
    expect(await documents.readAuth()).toBeNull();
  });
});

describe("stored documents in the shell", () => {
  let shell: FakeShell;
  let documents: Documents;

  beforeEach(async () => {
    vi.resetModules();
    shell = installFakeShell();
    documents = await import("./storedDocuments");
  });

  it("sends a valid workspace to the shell and refuses others before sending", async () => {
    await documents.writeWorkspace({ version: 2 });
    await expect(documents.writeWorkspace({ version: "2" })).rejects.toThrow(
      "Unsupported workspace format; stored data was preserved.",
    );
    expect(shell.calls).toEqual([{ command: "write_workspace", args: { value: { version: 2 } } }]);
  });

  it("passes the shell's answers and sentences through", async () => {
    shell.answer("read_workspace", () => ({ version: 2 }));
    shell.answer("write_snapshot", () =>
      Promise.reject("Changes could not replace stored data; previous data was preserved."),
    );
    expect(await documents.readWorkspace()).toEqual({ version: 2 });
    await expect(documents.writeSnapshot({})).rejects.toBe(
      "Changes could not replace stored data; previous data was preserved.",
    );
    await documents.writeAuth(null);
    expect(shell.calls.at(-1)).toEqual({ command: "write_auth", args: { session: null } });
  });
});
