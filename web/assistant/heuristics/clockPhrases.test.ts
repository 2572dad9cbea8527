import { describe, expect, it } from "vitest";
import { clockOnDay, parseChineseNumber, parseClockPhrase, readClockPhrase } from "./clockPhrases";

describe("parseChineseNumber", () => {
  it.each([
    ["十", 10],
    ["十五", 15],
    ["二十", 20],
    ["九十九", 99],
    ["兩", 2],
    ["〇", 0],
    [" 7.5 ", 7.5],
    ["一百", undefined],
    ["二二", undefined],
    ["十十", undefined],
    ["", undefined],
    ["three", undefined],
  ])("%s → %s", (text, value) => {
    expect(parseChineseNumber(text)).toBe(value);
  });
});

const at = (hour: number, minute = 0) => ({ hour, minute });

describe("parseClockPhrase", () => {
  it.each([
    ["下午三點半", { start: at(15, 30) }],
    ["晚上十二點", { start: at(0) }],
    ["中午一點", { start: at(13) }],
    ["中午十二點", { start: at(12) }],
    ["凌晨十二點", { start: at(0) }],
    ["3pm", { start: at(15) }],
    ["12 am", { start: at(0) }],
    ["下午三點到五點", { start: at(15), end: at(17) }],
    ["下午3點～晚上9點", { start: at(15), end: at(21) }],
    ["9:30 - 11:00", { start: at(9, 30), end: at(11) }],
    ["10:15pm", { start: at(22, 15) }],
    ["晚上 8：05", { start: at(20, 5) }],
    ["早上8點pm", { start: at(20) }],
    ["三點", { start: at(3) }],
    ["三點十五分", { start: at(3, 15) }],
    ["三點十五", { start: at(3, 15) }],
    ["3點05", { start: at(3, 5) }],
    ["三點一", { start: at(3, 5) }],
    ["三點二", { start: at(3, 10) }],
    ["三點一分", { start: at(3, 1) }],
    ["聽晚七點", { start: at(19) }],
    ["星期三三點", { start: at(3) }],
    ["7時", { start: at(7) }],
  ])("%s", (text, phrase) => {
    expect(parseClockPhrase(text)).toEqual(phrase);
  });

  it.each([
    ["13pm"],
    ["25:00"],
    ["10:75"],
    ["一點、兩點、三點"],
    ["三點，然後五點"],
    ["no clock here"],
    ["3.5點"],
  ])("%s is nothing", (text) => {
    expect(parseClockPhrase(text)).toBeUndefined();
  });
});

describe("clockOnDay", () => {
  const now = new Date(2026, 3, 8, 10, 0);
  const tomorrow = new Date(2026, 3, 9);
  const today = new Date(2026, 3, 8);
  const bare = readClockPhrase("三點")!.start;

  it("reads an hour without its part of day as the first half-day still ahead of now's time", () => {
    expect(clockOnDay(bare, tomorrow, now)).toEqual(at(15));
    expect(clockOnDay(bare, today, now)).toEqual(at(15));
    expect(clockOnDay(readClockPhrase("十一點")!.start, tomorrow, now)).toEqual(at(11));
  });

  it("takes the later half on a later day once both have passed, and nothing today", () => {
    const evening = new Date(2026, 3, 8, 20, 0);
    expect(clockOnDay(bare, tomorrow, evening)).toEqual(at(15));
    expect(clockOnDay(bare, today, evening)).toBeUndefined();
  });

  it("keeps a stated part of day and hours outside 1 to 11", () => {
    expect(clockOnDay(readClockPhrase("凌晨三點")!.start, tomorrow, now)).toEqual(at(3));
    expect(clockOnDay(readClockPhrase("12點")!.start, tomorrow, now)).toEqual(at(12));
    expect(clockOnDay(readClockPhrase("15:00")!.start, tomorrow, now)).toEqual(at(15));
  });
});
