import { describe, expect, it } from "vitest";
import { SIMPLIFIED_TO_TRADITIONAL, foldReply, toTraditionalChars } from "./replyFolding";

describe("SIMPLIFIED_TO_TRADITIONAL", () => {
  it("holds 393 one-to-one pairs of different characters", () => {
    expect(SIMPLIFIED_TO_TRADITIONAL.size).toBe(393);
    expect(new Set(SIMPLIFIED_TO_TRADITIONAL.values()).size).toBe(393);
    for (const [simplified, traditional] of SIMPLIFIED_TO_TRADITIONAL) {
      expect([...simplified]).toHaveLength(1);
      expect([...traditional]).toHaveLength(1);
      expect(traditional).not.toBe(simplified);
    }
  });

  it.each([
    ["发", "發"],
    ["钟", "鐘"],
    ["历", "歷"],
    ["们", "們"],
    ["麦", "麥"],
    ["户", "戶"],
    ["脱", "脫"],
  ])("%s → %s", (simplified, traditional) => {
    expect(SIMPLIFIED_TO_TRADITIONAL.get(simplified)).toBe(traditional);
  });

  it("folds whole texts and leaves characters outside the table alone", () => {
    expect(toTraditionalChars("这个会议改到后天")).toBe("這個會議改到后天");
    expect(foldReply("  这个  ＯＫ\n吗 ")).toBe("這個 ok 嗎");
  });
});
