import { describe, expect, it } from "vitest";
import {
  currentTimeBlock,
  holidayDatesLine,
  todayCalendarBlock,
  weekRowsLine,
  type ClockContext,
} from "./dateContext";
import { lunarNumber, lunarPhraseDates } from "./lunarPhrases";
import { isMainlandTimeZone, mainlandHolidayDates } from "./mainlandHolidays";
import { namedHolidayDates } from "./namedHolidayDates";
import { easterSunday, qingmingDate } from "./holidayTable";

/** A local instant on a calendar day, whatever the process's zone. */
const on = (year: number, month: number, day: number) => new Date(year, month - 1, day, 10, 30);

const clock: ClockContext = {
  localDateTime: "2026-12-17T09:05:00",
  timeZone: "Asia/Taipei",
  isoTime: "2026-12-17T01:05:00.000Z",
};

describe("prompt clock blocks", () => {
  it("lists a Thursday's week as Thursday to Sunday, then two full weeks", () => {
    expect(weekRowsLine("2026-12-17")).toBe(
      "Relative to today, not to a dated document: this week Thu 2026-12-17, Fri 2026-12-18, " +
        "Sat 2026-12-19, Sun 2026-12-20; next week (下週/next week) Mon 2026-12-21, Tue 2026-12-22, " +
        "Wed 2026-12-23, Thu 2026-12-24, Fri 2026-12-25, Sat 2026-12-26, Sun 2026-12-27; " +
        "the week after next (下下週/下下周) Mon 2026-12-28, Tue 2026-12-29, Wed 2026-12-30, " +
        "Thu 2026-12-31, Fri 2027-01-01, Sat 2027-01-02, Sun 2027-01-03.",
    );
  });

  it("lists only Sunday as this week on a Sunday", () => {
    expect(weekRowsLine("2026-12-20")).toMatch(
      /this week Sun 2026-12-20; next week \(下週\/next week\) Mon 2026-12-21,/,
    );
  });

  it("renders today's calendar and the current time from the local date", () => {
    expect(todayCalendarBlock(clock).split("\n").slice(0, 3)).toEqual([
      "TODAY'S CALENDAR",
      "Local timezone: Asia/Taipei",
      "Today's local date: Thu 2026-12-17 (weekday 4, Sunday=0). Resolve relative dates from this exact local date and weekday. Never use an example date as today.",
    ]);
    expect(currentTimeBlock(clock)).toBe(
      "CURRENT TIME\nLocal display time: 2026-12-17T09:05:00\nSystem ISO time: 2026-12-17T01:05:00.000Z",
    );
  });

  it("writes the holiday line, or nothing without holidays", () => {
    expect(holidayDatesLine([])).toBe("");
    expect(holidayDatesLine([{ name: "中秋", date: "2027-09-15", weekday: "Wed" }])).toBe(
      "Computed next dates of holidays named in the input (use these, do not recalculate): 中秋 = Wed 2027-09-15.",
    );
  });
});

describe("namedHolidayDates", () => {
  it.each([
    [
      "Thanksgiving named in December gives next year's",
      "dinner on thanksgiving",
      on(2026, 12, 16),
      "Thanksgiving",
      "2027-11-25",
      "Thu",
    ],
    [
      "Black Friday is the day after",
      "BLACK  FRIDAY sale",
      on(2026, 1, 2),
      "Black Friday",
      "2026-11-27",
      "Fri",
    ],
    [
      "Mother's Day in either script",
      "母亲節 flowers",
      on(2026, 1, 2),
      "Mother's Day",
      "2026-05-10",
      "Sun",
    ],
    [
      "Memorial Day is the last Monday of May",
      "memorial day bbq",
      on(2026, 1, 2),
      "Memorial Day",
      "2026-05-25",
      "Mon",
    ],
    ["Easter by the computus", "easter eggs", on(2026, 1, 2), "Easter", "2026-04-05", "Sun"],
    [
      "Good Friday two days before",
      "good friday",
      on(2026, 1, 2),
      "Good Friday",
      "2026-04-03",
      "Fri",
    ],
    [
      "除夕 while still ahead in January",
      "除夕 dinner",
      on(2026, 1, 20),
      "除夕 Lunar New Year's Eve",
      "2026-02-16",
      "Mon",
    ],
    [
      "除夕 once passed gives next year's",
      "除夕 dinner",
      on(2026, 3, 1),
      "除夕 Lunar New Year's Eve",
      "2027-02-05",
      "Fri",
    ],
    [
      "lunar new year, not its eve",
      "lunar new year party",
      on(2026, 1, 2),
      "春節 Lunar New Year",
      "2026-02-17",
      "Tue",
    ],
    [
      "Qingming by the formula",
      "tomb-sweeping",
      on(2026, 1, 2),
      "清明 Qingming",
      "2026-04-05",
      "Sun",
    ],
    [
      "腊八 by the lunar calendar",
      "臘八粥",
      on(2026, 12, 16),
      "腊八 (lunar 12/8)",
      "2027-01-15",
      "Fri",
    ],
  ])("%s", (_, text, now, name, date, weekday) => {
    expect(namedHolidayDates(text, now)).toContainEqual({ name, date, weekday });
  });

  it("gives nothing for a text without a holiday word", () => {
    expect(namedHolidayDates("buy milk tomorrow", on(2026, 5, 1))).toEqual([]);
    expect(namedHolidayDates("", on(2026, 5, 1))).toEqual([]);
  });

  it("has no Qingming date in 2100", () => {
    expect(qingmingDate(2100)).toBeNull();
    expect(namedHolidayDates("清明", on(2100, 5, 1))).toEqual([]);
  });

  it("lists a lunar phrase before the table row with the same date", () => {
    expect(namedHolidayDates("農曆八月十五 中秋 賞月", on(2026, 6, 1))).toEqual([
      { name: "農曆八月十五 (lunar date, one occurrence)", date: "2026-09-25", weekday: "Fri" },
      { name: "中秋", date: "2026-09-25", weekday: "Fri" },
    ]);
  });

  it.each([
    [2024, "2024-03-31"],
    [2025, "2025-04-20"],
    [2038, "2038-04-25"],
  ])("Easter %i is %s", (year, key) => {
    const { month, day } = easterSunday(year);
    expect(`${year}-${String(month).padStart(2, "0")}-${String(day).padStart(2, "0")}`).toBe(key);
  });
});

describe("lunar phrases", () => {
  it.each([
    ["初一", 1],
    ["初十", 10],
    ["十五", 15],
    ["二十", 20],
    ["廿三", 23],
    ["二十九", 29],
    ["三十", 30],
    ["正", 1],
    ["臘", 12],
    ["12", 12],
  ])("%s is %i", (word, value) => {
    expect(lunarNumber(word)).toBe(value);
  });

  it.each([
    ["农历初三", "2027-01-10"],
    ["臘月初八", "2027-01-15"],
    ["阴历12月8号", "2027-01-15"],
  ])("%s gives %s", (text, key) => {
    const [found] = lunarPhraseDates(text, on(2026, 12, 16));
    expect(found.name).toBe(text);
    const { year, month, day } = found.date;
    expect(`${year}-${String(month).padStart(2, "0")}-${String(day).padStart(2, "0")}`).toBe(key);
  });

  it("ignores a day followed by a clock or a month word", () => {
    expect(lunarPhraseDates("农历初三点开会", on(2026, 12, 16))).toEqual([]);
    expect(lunarPhraseDates("农历13月", on(2026, 12, 16))).toEqual([]);
  });
});

describe("mainland statutory dates", () => {
  it("recognises the mainland zones only", () => {
    expect(isMainlandTimeZone("Asia/Shanghai")).toBe(true);
    expect(isMainlandTimeZone("PRC")).toBe(true);
    expect(isMainlandTimeZone("Asia/Taipei")).toBe(false);
  });

  it("answers the National Day questions when the text says mainland", () => {
    const dates = mainlandHolidayDates(
      "大陸國慶假期最後一天和節後第一天上班，補班呢",
      on(2026, 9, 1),
    );
    const keys = Object.fromEntries(
      dates.map(({ name, date }) => [name, `${date.year}-${date.month}-${date.day}`]),
    );
    expect(keys).toMatchObject({
      中国大陆法定放假最后一天: "2026-10-7",
      中国大陆节后第一个上班日: "2026-10-8",
    });
  });

  it("says nothing outside the mainland unless the text names it", () => {
    if (isMainlandTimeZone()) return;
    expect(mainlandHolidayDates("國慶假期最後一天", on(2026, 9, 1))).toEqual([]);
  });
});
