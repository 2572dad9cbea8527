import { describe, expect, it } from "vitest";
import {
  MAX_ATTACHMENT_BYTES,
  attachmentMimeType,
  checkAttachmentContent,
  checkAttachmentIds,
} from "./attachmentRules";

describe("attachment identifiers", () => {
  it.each([
    ["a", true],
    ["task-1.v2", true],
    ["x".repeat(240), true],
    ["名".repeat(240), true],
    ["with space\u00a0and\u0080", true],
    ["line\u007fdelete", false],
    ["", false],
    [".", false],
    ["..", false],
    ["x".repeat(241), false],
    ["a/b", false],
    ["a\\b", false],
    ["tab\there", false],
    ["nul\u0000", false],
    ["unit\u001f", false],
  ])("%j valid: %s", (id, valid) => {
    const check = () => checkAttachmentIds("owner", "task", id);
    if (valid) expect(check).not.toThrow();
    else expect(check).toThrow("Invalid attachment identifier.");
  });

  it("checks every one of the three identifiers", () => {
    expect(() => checkAttachmentIds("..", "task", "id")).toThrow("Invalid attachment identifier.");
    expect(() => checkAttachmentIds("owner", "a/b", "id")).toThrow(
      "Invalid attachment identifier.",
    );
  });
});

describe("attachment content", () => {
  const unsupported = "Unsupported attachment (maximum 20 MB).";

  it("accepts the largest content and canonicalises the type", () => {
    const bytes = new Uint8Array(MAX_ATTACHMENT_BYTES);
    const checked = checkAttachmentContent(" IMAGE/PNG; q=1", bytes);
    expect(checked.mimeType).toBe("image/png");
    expect(checked.bytes).toBe(bytes);
  });

  it("turns a plain array of bytes into bytes", () => {
    expect(checkAttachmentContent("application/pdf", [0, 37, 255]).bytes).toEqual(
      new Uint8Array([0, 37, 255]),
    );
  });

  it.each([
    ["one byte too many", "image/png", new Uint8Array(MAX_ATTACHMENT_BYTES + 1)],
    ["no bytes", "image/png", []],
    ["an element above 255", "image/png", [1, 256]],
    ["a fraction", "image/png", [1, 1.5]],
    ["a negative element", "image/png", [-1]],
    ["a type outside the list", "text/plain", [1]],
    ["an empty type", "", [1]],
  ])("refuses %s", (_, type, bytes) => {
    expect(() => checkAttachmentContent(type, bytes)).toThrow(unsupported);
  });
});

describe("attachmentMimeType", () => {
  it.each([
    ["application/octet-stream", "Voice.M4A", "audio/x-m4a"],
    ["image/PNG; q=1", "anything", "image/png"],
    ["application/x-unknown", "notes.xyz", ""],
    ["", "photo.JPEG", "image/jpeg"],
    ["", "memo.opus", "audio/ogg"],
    ["", "archive.tar.pdf", "application/pdf"],
    ["", "no-extension", ""],
    ["audio/x-wav", "clip.mp3", "audio/x-wav"],
    ["", "constructor", ""],
    ["", ".toString", ""],
  ])("(%j, %j) gives %j", (type, name, expected) => {
    expect(attachmentMimeType(type, name)).toBe(expected);
  });
});
