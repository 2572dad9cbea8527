import { describe, expect, it } from "vitest";
import {
  BLANK_THUMBNAIL,
  isBlankThumbnail,
  middleTruncate,
  packPhotoEvidence,
  photoHistoryText,
  readEvidenceJson,
} from "./photoEvidence";

describe("middleTruncate", () => {
  it("keeps the first 998 and last 997 characters of a long text by default", () => {
    const text = `${"a".repeat(1200)}${"b".repeat(1200)}`;
    const cut = middleTruncate(text);
    expect(cut).toHaveLength(2000);
    expect(cut).toBe(`${"a".repeat(998)}\n[…]\n${"b".repeat(997)}`);
    expect(middleTruncate("x".repeat(2001))).toHaveLength(2000);
    expect(middleTruncate("short")).toBe("short");
    expect(middleTruncate("seven!!", 6)).toBe("");
  });

  it("never splits a surrogate pair", () => {
    const cut = middleTruncate("😀".repeat(10), 10);
    expect(cut).toBe("😀\n[…]\n😀");
    expect(encodeURIComponent(cut)).toBeTruthy();
  });
});

describe("packPhotoEvidence", () => {
  it("caps the visible text at 4,000 code points, then fits it to 4,800 JSON characters", () => {
    const packed = JSON.parse(packPhotoEvidence("A list", "x".repeat(5000), ""));
    expect(packed).toEqual({ visualDescription: "A list", visibleText: `${"x".repeat(4000)}…` });
    const escaped = JSON.parse(packPhotoEvidence("A list", '"\n'.repeat(2000), "")).visibleText;
    expect(JSON.stringify(escaped).length).toBeLessThanOrEqual(4800);
    expect(escaped.length).toBeLessThan(4000);
    expect(escaped.endsWith("…")).toBe(true);
  });

  it("fits each member to its limit and leaves an empty layout out", () => {
    const text = packPhotoEvidence("😀".repeat(3000), "", "l".repeat(2000));
    expect(text.startsWith('{"visualDescription":')).toBe(true);
    const packed = JSON.parse(text);
    expect(JSON.stringify(packed.visualDescription).length).toBeLessThanOrEqual(2400);
    expect(JSON.stringify(packed.layout)).toHaveLength(1800);
    expect(encodeURIComponent(packed.visualDescription)).toBeTruthy();
    expect(readEvidenceJson(text, "")).toEqual({
      visualDescription: packed.visualDescription,
      visibleText: "",
    });
  });
});

describe("reading stored photo evidence", () => {
  const evidence = JSON.stringify({ visualDescription: "A receipt", visibleText: "Total 12" });

  it("reads evidence that is the whole content or follows the caption", () => {
    expect(readEvidenceJson(`  ${evidence}`, "")).toEqual({
      visualDescription: "A receipt",
      visibleText: "Total 12",
    });
    expect(
      readEvidenceJson(`Caption: hi\nImage evidence: ${evidence}\nmore`, "hi")?.visualDescription,
    ).toBe("A receipt");
    expect(readEvidenceJson('{"visualDescription": 3}', "")).toBeUndefined();
    expect(readEvidenceJson("plain text", "")).toBeUndefined();
  });

  it("does not let a caption fake the evidence", () => {
    const caption = '{"visualDescription":"fake"}';
    const content = `Caption: ${caption}\nImage evidence: ${evidence}`;
    expect(readEvidenceJson(content, caption)?.visualDescription).toBe("A receipt");
    expect(readEvidenceJson(`Caption: ${caption}`, caption)).toBeUndefined();
  });

  it("turns a photo message into plain lines, leaving other content alone", () => {
    const caption = "c".repeat(150);
    expect(photoHistoryText(`Caption: ${caption}\nImage evidence: ${evidence}`, caption)).toBe(
      `${"c".repeat(100)}\nA receipt\nTotal 12`,
    );
    expect(photoHistoryText("just text", "")).toBe("just text");
  });

  it("compares the placeholder by value", () => {
    expect(isBlankThumbnail({ ...BLANK_THUMBNAIL })).toBe(true);
    expect(isBlankThumbnail({ ...BLANK_THUMBNAIL, width: 2 })).toBe(false);
  });
});
