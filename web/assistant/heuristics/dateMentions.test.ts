import { describe, expect, it } from "vitest";
import {
  AMBIGUOUS_DATE_MARK,
  mentionedDates,
  normalizeDateText,
  resolveDateMention,
} from "./dateMentions";
import { formatDayKey, parseDateLoose, resolveDayWord } from "./dayWords";

// A Wednesday.
const WEDNESDAY = new Date(2026, 3, 8, 10, 30);

describe("formatDayKey and parseDateLoose", () => {
  it("reads a day key as local midnight of a real day only", () => {
    const date = parseDateLoose("2026-02-28")!;
    expect([date.getHours(), formatDayKey(date)]).toEqual([0, "2026-02-28"]);
    expect(parseDateLoose("2026-02-30")).toBeNull();
    expect(parseDateLoose("")).toBeNull();
    expect(parseDateLoose("not a date")).toBeNull();
    expect(parseDateLoose("2026-04-08T10:00:00Z")?.getTime()).toBe(Date.UTC(2026, 3, 8, 10));
  });
});

describe("resolveDayWord", () => {
  it.each([
    ["今天", "2026-04-08", "today"],
    ["Tomorrow", "2026-04-09", "tomorrow"],
    ["明日", "2026-04-09", "tomorrow"],
    ["前天", "2026-04-06", undefined],
    ["一昨日", "2026-04-06", undefined],
    ["the day after tomorrow", "2026-04-10", undefined],
    ["后天", "2026-04-10", undefined],
    ["3月5日", "2026-03-05", undefined],
    ["2027年1月2號", "2027-01-02", undefined],
    ["2026/12/31", "2026-12-31", undefined],
    ["2026-12-31", "2026-12-31", undefined],
    ["上週一", "2026-03-30", undefined],
    ["last monday", "2026-04-06", undefined],
    ["last friday", "2026-04-03", undefined],
    ["週一", "2026-04-13", undefined],
    ["monday", "2026-04-13", undefined],
    ["coming monday", "2026-04-13", undefined],
    ["星期五", "2026-04-10", undefined],
    ["下週三", "2026-04-15", undefined],
    ["下下個禮拜日", "2026-04-26", undefined],
    ["這個星期一", "2026-04-06", undefined],
    ["本週日", "2026-04-12", undefined],
    ["next friday", "2026-04-17", undefined],
    ["this wednesday", "2026-04-08", undefined],
    ["上上週三", "2026-03-25", undefined],
  ])("%s on a Wednesday is %s", (text, day, label) => {
    const span = resolveDayWord(text, WEDNESDAY)!;
    expect(formatDayKey(span.start)).toBe(day);
    expect(formatDayKey(span.end)).toBe(day);
    expect(span.label).toBe(label);
  });

  it.each([["2月30日"], ["2026/13/01"], ["明天早上"], ["someday"], ["週八"]])(
    "%s is nothing",
    (text) => {
      expect(resolveDayWord(text, WEDNESDAY)).toBeUndefined();
    },
  );
});

describe("normalizeDateText", () => {
  it.each([
    ["03/04/2026", AMBIGUOUS_DATE_MARK],
    ["13/04/2026", "2026/04/13"],
    ["04/13/2026", "2026/04/13"],
    ["3/3/2026", "2026/3/3"],
    ["03/04/26", AMBIGUOUS_DATE_MARK],
    ["13-04-26", AMBIGUOUS_DATE_MARK],
    ["2026 年 3 月 5 日", "2026年3月5日"],
    ["April 13th, 2026", "2026/4/13"],
    ["13 Apr 2026", "2026/4/13"],
    ["Sept. rest", "Sept. rest"],
    ["Dec. 5", "12/5"],
    ["call 0912-345-678", "call 0912-345-678"],
  ])("%s → %s", (text, normalized) => {
    expect(normalizeDateText(text)).toBe(normalized);
  });
});

describe("resolveDateMention", () => {
  it.each([
    ["過十日", "2026-04-18"],
    ["三天後", "2026-04-11"],
    ["5日后", "2026-04-13"],
    ["in two days", "2026-04-10"],
    ["大後天", "2026-04-11"],
    ["聽日", "2026-04-09"],
    ["今晚", "2026-04-08"],
    ["4/20", "2026-04-20"],
    ["2026-05-01", "2026-05-01"],
    ["5月3", "2026-05-03"],
  ])("%s → %s", (mention, day) => {
    expect(resolveDateMention(mention, WEDNESDAY)).toBe(day);
  });

  it("refuses counts above 365", () => {
    expect(resolveDateMention("in 400 days", WEDNESDAY)).toBeUndefined();
  });
});

describe("mentionedDates", () => {
  it.each([
    ["03/04/2026 交報告", [undefined]],
    ["13/04/2026 交報告", ["2026-04-13"]],
    ["過十日再講", ["2026-04-18"]],
    ["in 400 days", [undefined]],
    ["2026 3月5日", [undefined]],
    ["明天或者聽日", ["2026-04-09"]],
    ["明天同後天", ["2026-04-09", "2026-04-10"]],
    ["next Monday and tomorrow", ["2026-04-13", "2026-04-09"]],
    ["買牛奶", []],
    ["明天 第12-", [undefined]],
    ["明天 2026", [undefined]],
    ["May 2 meeting", ["2026-05-02"]],
  ])("%s", (text, days) => {
    expect(mentionedDates(text, WEDNESDAY)).toEqual(days);
  });
});
