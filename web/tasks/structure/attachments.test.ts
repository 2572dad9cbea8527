import { describe, expect, it } from "vitest";
import { isAttachmentPath, sanitizeAttachments } from "./attachments";

describe("isAttachmentPath", () => {
  it.each<[string, boolean]>([
    ["desktop/guest/t1/a1", true],
    ["$account/drafts/a1", true],
    ["desktop/a1", false],
    ["desktop//t1/a1", false],
    ["desktop/../t1/a1", false],
    ["desktop/./t1", false],
    ["desktop\\guest\\t1", false],
    ["desktop/guest/a%2F1", false],
    ["desktop/guest/a\n1", false],
    [`desktop/guest/${"a".repeat(1187)}`, false],
  ])("%s: %s", (path, valid) => {
    expect(isAttachmentPath(path)).toBe(valid);
  });
});

describe("sanitizeAttachments", () => {
  it("rebuilds valid entries from their known members and drops the rest", () => {
    const voice = {
      id: "v1",
      kind: "voice",
      relativePath: "desktop/guest/t1/v1",
      fileName: "memo.m4a",
      mimeType: "audio/mp4",
      byteSize: 2048,
      createdAt: "2025-01-01T10:00:00Z",
      durationMs: 4000,
      snippet: "buy milk",
      localUrl: "blob:x",
    };
    const { localUrl, ...kept } = voice;
    const entries = [
      voice,
      { ...voice, id: "" },
      { ...voice, kind: "video" },
      { ...voice, byteSize: -1 },
    ];
    expect(sanitizeAttachments(entries)).toEqual([kept]);
    expect(sanitizeAttachments("none")).toEqual([]);
  });
});
