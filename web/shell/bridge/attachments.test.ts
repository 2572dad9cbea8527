import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "../testing/fakeShell";

let shell: FakeShell;
let attachments: typeof import("./attachments");

beforeEach(async () => {
  vi.resetModules();
  shell = installFakeShell();
  attachments = await import("./attachments");
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("attachments in the shell", () => {
  it("sends the content as the raw body with the canonical type", async () => {
    shell.answer("save_attachment", () => ({ id: "a", mimeType: "image/png", size: 3 }));
    const saved = await attachments.saveAttachment("o", "t", "a", "Image/PNG", [1, 2, 3]);
    expect(saved).toEqual({ id: "a", mimeType: "image/png", size: 3 });
    expect(shell.calls).toEqual([
      {
        command: "save_attachment",
        args: { ownerId: "o", taskId: "t", id: "a", mimeType: "image/png" },
        bytes: new Uint8Array([1, 2, 3]),
      },
    ]);
  });

  it("checks identifiers and content before calling the shell", async () => {
    await expect(attachments.saveAttachment("o", "t", "..", "image/png", [1])).rejects.toThrow(
      "Invalid attachment identifier.",
    );
    await expect(attachments.saveAttachment("o", "t", "a", "text/html", [1])).rejects.toThrow(
      "Unsupported attachment (maximum 20 MB).",
    );
    await expect(attachments.readAttachment("o", "t/x", "a")).rejects.toThrow(
      "Invalid attachment identifier.",
    );
    await expect(attachments.listAttachments("")).rejects.toThrow("Invalid attachment identifier.");
    expect(shell.calls).toEqual([]);
  });

  it("reads the stored type and content from the reply", async () => {
    const header = new TextEncoder().encode('{"mimeType":"audio/ogg"}\n');
    shell.answer("read_attachment", () => new Uint8Array([...header, 10, 0, 255]));
    const read = await attachments.readAttachment("o", "t", "a");
    expect(read.mimeType).toBe("audio/ogg");
    expect([...read.bytes]).toEqual([10, 0, 255]);
    expect(shell.calls[0].args).toEqual({ ownerId: "o", taskId: "t", id: "a" });
  });

  it("passes the shell's refusal on unchanged", async () => {
    shell.answer("read_attachment", () =>
      Promise.reject("Attachment is unavailable on this computer."),
    );
    await expect(attachments.readAttachment("o", "t", "a")).rejects.toBe(
      "Attachment is unavailable on this computer.",
    );
  });

  it("checks only the owner for the owner-wide commands", async () => {
    shell.answer("list_attachments", () => [{ taskId: "t", id: "a", size: 3 }]);
    await expect(attachments.listAttachments("guest")).resolves.toEqual([
      { taskId: "t", id: "a", size: 3 },
    ]);
    await attachments.purgeAttachmentOwner("guest");
    expect(shell.calls.map((call) => [call.command, call.args])).toEqual([
      ["list_attachments", { ownerId: "guest" }],
      ["purge_attachments", { ownerId: "guest" }],
    ]);
  });
});
