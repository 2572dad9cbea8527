import { describe, expect, it, vi } from "vitest";
import {
  dayNumber,
  formatWholeNumber,
  fromDayNumber,
  fromLunarDate,
  intlLocaleTag,
  isTrue,
  lunarDayName,
  lunarLabel,
  lunarLabels,
  lunarMonthLength,
  lunarMonthName,
  lunarYearInfo,
  toLunarDate,
  type LocaleText,
} from "./lunar";
import { LUNAR_YEAR_DATA } from "./lunarData";

// The texts of the two label keys in three locales.
const TEXTS: Record<string, Record<string, string>> = vi.hoisted(() => ({
  en: {
    "anniversary.lunarMonthDay": "Lunar {month}/{day}",
    "anniversary.lunarLeapMonthDay": "Lunar leap {month}/{day}",
  },
  "zh-TW": {
    "anniversary.lunarMonthDay": "農曆{month}{day}",
    "anniversary.lunarLeapMonthDay": "農曆閏{month}{day}",
  },
  "zh-CN": {
    "anniversary.lunarMonthDay": "农历{month}{day}",
    "anniversary.lunarLeapMonthDay": "农历闰{month}{day}",
  },
}));

// The localisation layer's lookup, answering from those texts.
const lookups = vi.hoisted(() => [] as string[]);
vi.mock("../shell/localisation/locales", () => ({
  translate: (locale: string, key: string, fallback?: string) => {
    lookups.push(`${locale} ${key} ${JSON.stringify(fallback)}`);
    return TEXTS[locale]?.[key] ?? fallback;
  },
}));

const DAY_MS = 86_400_000;
const iso = (day: number) => new Date(day * DAY_MS).toISOString().slice(0, 10);

describe("lunar year table", () => {
  it.each([
    [1900, 4025640, 8, "1900-01-31", [29, 30, 29, 29, 30, 29, 30, 30, 29, 30, 30, 29, 30]],
    [2023, 2841378, 2, "2023-01-22", [29, 30, 29, 29, 30, 30, 29, 30, 30, 29, 30, 29, 30]],
    [2025, 3730006, 6, "2025-01-29", [30, 29, 30, 29, 29, 30, 29, 30, 29, 30, 30, 30, 29]],
    [2026, 6189648, 0, "2026-02-17", [30, 29, 30, 29, 29, 30, 29, 29, 30, 30, 30, 29]],
    [2100, 5130928, 0, "2100-02-09", [30, 30, 29, 30, 29, 30, 29, 30, 29, 29, 30, 29]],
  ])("holds the published row of %i", (year, value, leapAfter, newYear, lengths) => {
    expect(LUNAR_YEAR_DATA[year - 1900]).toBe(value);
    const info = lunarYearInfo(year)!;
    expect(iso(info.start)).toBe(newYear);
    expect(info.months.map((month) => month.days)).toEqual(lengths);
    const leap = info.months.find((month) => month.leap);
    expect(leap?.month ?? 0).toBe(leapAfter);
    if (leap) expect(info.months.indexOf(leap)).toBe(leapAfter);
  });

  it("has years of 353 to 355 or 383 to 385 days, each beginning where the previous ended", () => {
    expect(LUNAR_YEAR_DATA).toHaveLength(201);
    for (let year = 1900; year <= 2100; year += 1) {
      const info = lunarYearInfo(year)!;
      const length = info.end - info.start;
      const leapYear = info.months.length === 13;
      expect([leapYear ? 383 : 353, leapYear ? 384 : 354, leapYear ? 385 : 355]).toContain(length);
      if (year > 1900) expect(info.start).toBe(lunarYearInfo(year - 1)!.end);
    }
  });

  // The month starts of Node's ICU Chinese calendar, walked month by month from the lunar new
  // year of 1900 to that of 2101 ("1917-03-23 1917-2L": the leap 2nd month of 1917 starts then).
  function icuMonthStarts(): string[] {
    const format = new Intl.DateTimeFormat("en-u-ca-chinese", {
      timeZone: "UTC",
      year: "numeric",
      month: "numeric",
      day: "numeric",
    });
    const read = (day: number) => {
      const parts = Object.fromEntries(
        format
          .formatToParts(new Date(day * DAY_MS + DAY_MS / 2))
          .map((part) => [part.type, part.value]),
      );
      return {
        year: Number(parts.relatedYear),
        label: `${parts.relatedYear}-${parseInt(parts.month, 10)}${parts.month.endsWith("bis") ? "L" : ""}`,
        day: Number(parts.day),
      };
    };
    let day = dayNumber(1900, 1, 1);
    while (read(day).day !== 1 || read(day).label !== "1900-1") day += 1;
    const starts: string[] = [];
    for (;;) {
      const { year, label } = read(day);
      starts.push(`${iso(day)} ${label}`);
      if (year === 2101) return starts;
      day += read(day + 29).day === 30 ? 30 : 29;
    }
  }

  function tableMonthStarts(): string[] {
    const starts: string[] = [];
    for (let year = 1900; year <= 2100; year += 1) {
      for (const month of lunarYearInfo(year)!.months) {
        starts.push(`${iso(month.start)} ${year}-${month.month}${month.leap ? "L" : ""}`);
      }
    }
    starts.push(`${iso(lunarYearInfo(2100)!.end)} 2101-1`);
    return starts;
  }

  // ICU computes the Chinese calendar itself and differs from the published tables at these
  // month starts: one day off, or in 1917, 1922 and 1987 the leap month placed after the next
  // month. The table's dates here are those of the Hong Kong Observatory's tables (checked with
  // Debian's python3-lunardate); ICU's own reading follows.
  const PUBLISHED_WHERE_ICU_DIFFERS = [
    "1917-03-23 1917-2L",
    "1917-04-21 1917-3",
    "1922-06-25 1922-5L",
    "1922-07-24 1922-6",
    "1954-02-03 1954-1",
    "1955-02-22 1955-2",
    "1987-07-26 1987-6L",
    "1987-08-24 1987-7",
    "1999-01-17 1998-12",
    "2012-08-17 2012-7",
    "2018-11-08 2018-10",
    "2027-02-06 2027-1",
    "2030-02-03 2030-1",
    "2070-03-12 2070-2",
  ];
  const ICU_READING = [
    "1917-03-23 1917-3",
    "1917-04-21 1917-3L",
    "1922-06-25 1922-6",
    "1922-07-24 1922-6L",
    "1954-02-04 1954-1",
    "1955-02-23 1955-2",
    "1987-07-26 1987-7",
    "1987-08-24 1987-7L",
    "1999-01-18 1998-12",
    "2012-08-18 2012-7",
    "2018-11-07 2018-10",
    "2027-02-07 2027-1",
    "2030-02-02 2030-1",
    "2070-03-13 2070-2",
  ];

  it(
    "agrees with ICU's Chinese calendar on every new year, leap month and month length but the listed ones",
    { timeout: 60_000 },
    () => {
      const table = tableMonthStarts();
      const icu = icuMonthStarts();
      expect(table.filter((start) => !icu.includes(start))).toEqual(PUBLISHED_WHERE_ICU_DIFFERS);
      expect(icu.filter((start) => !table.includes(start))).toEqual(ICU_READING);
    },
  );
});

describe("conversion", () => {
  it.each([
    ["2025-10-06", { year: 2025, month: 8, day: 15, leap: false }],
    ["2026-09-25", { year: 2026, month: 8, day: 15, leap: false }],
    ["2026-06-19", { year: 2026, month: 5, day: 5, leap: false }],
    ["2025-07-25", { year: 2025, month: 6, day: 1, leap: true }],
    ["2026-02-16", { year: 2025, month: 12, day: 29, leap: false }],
    ["1900-01-31", { year: 1900, month: 1, day: 1, leap: false }],
    ["2100-12-31", { year: 2100, month: 12, day: 1, leap: false }],
  ])("%s is %o", (key, lunar) => {
    const [year, month, day] = key.split("-").map(Number);
    expect(toLunarDate(year, month, day)).toEqual(lunar);
    expect(fromLunarDate(lunar)).toEqual({ year, month, day });
  });

  it("round-trips every day from 1900-01-31 to 2100-12-31", { timeout: 60_000 }, () => {
    const failures: string[] = [];
    const last = dayNumber(2100, 12, 31);
    for (let day = dayNumber(1900, 1, 31); day <= last; day += 1) {
      const { year, month, day: date } = fromDayNumber(day);
      const lunar = toLunarDate(year, month, date);
      const back = lunar && fromLunarDate(lunar);
      if (!back || back.year !== year || back.month !== month || back.day !== date) {
        failures.push(iso(day));
      }
    }
    expect(failures).toEqual([]);
  });

  it("has no lunar date outside the table", () => {
    expect(toLunarDate(1900, 1, 30)).toBeNull();
    const after = fromDayNumber(lunarYearInfo(2100)!.end);
    expect(toLunarDate(after.year, after.month, after.day)).toBeNull();
    expect(lunarYearInfo(2101)).toBeNull();
    expect(lunarYearInfo(1899)).toBeNull();
    expect(lunarYearInfo(2000.5)).toBeNull();
  });

  it.each([
    ["the 30th of a 29-day month", { year: 2025, month: 2, day: 30, leap: false }],
    ["a leap 6th month in 2026", { year: 2026, month: 6, day: 1, leap: true }],
    ["day 0", { year: 2025, month: 8, day: 0, leap: false }],
    ["a fractional day", { year: 2025, month: 8, day: 1.5, leap: false }],
    ["a year after the table", { year: 2101, month: 1, day: 1, leap: false }],
  ])("has no Gregorian date for %s", (_, lunar) => {
    expect(fromLunarDate(lunar)).toBeNull();
  });

  it("gives month lengths, 0 for a missing month", () => {
    expect(lunarMonthLength(2025, 1)).toBe(30);
    expect(lunarMonthLength(2025, 6, true)).toBe(29);
    expect(lunarMonthLength(2026, 6, true)).toBe(0);
    expect(lunarMonthLength(2025, 13)).toBe(0);
  });

  it("counts day numbers from 1970-01-01", () => {
    expect(dayNumber(1970, 1, 1)).toBe(0);
    expect(dayNumber(1900, 1, 31)).toBe(-25_537);
    expect(fromDayNumber(-25_537)).toEqual({ year: 1900, month: 1, day: 31 });
  });
});

describe("names", () => {
  it("names the months, with the Simplified 12th month", () => {
    expect(Array.from({ length: 12 }, (_, i) => lunarMonthName(i + 1)).join("")).toBe(
      "正月二月三月四月五月六月七月八月九月十月冬月臘月",
    );
    expect(lunarMonthName(12, true)).toBe("腊月");
    expect(lunarMonthName(11, true)).toBe("冬月");
    expect(lunarMonthName(13)).toBe("13");
  });

  it("names the days", () => {
    expect(Array.from({ length: 30 }, (_, i) => lunarDayName(i + 1))).toEqual(
      [
        "初一 初二 初三 初四 初五 初六 初七 初八 初九 初十",
        "十一 十二 十三 十四 十五 十六 十七 十八 十九 二十",
        "廿一 廿二 廿三 廿四 廿五 廿六 廿七 廿八 廿九 三十",
      ]
        .join(" ")
        .split(" "),
    );
    expect(lunarDayName(31)).toBe("31");
    expect(lunarDayName(0)).toBe("0");
  });
});

const textOf =
  (locale: string): LocaleText =>
  (key) =>
    TEXTS[locale][key];

describe("lunarLabel", () => {
  it.each([
    ["2025-10-06", "zh-TW", "十五", "15", "2025年 · 農曆八月十五"],
    ["2025-10-06", "zh-CN", "十五", "15", "2025年 · 农历八月十五"],
    ["2025-10-06", "en", "15", "15", "2025 · Lunar 8/15"],
    ["2025-01-29", "zh-TW", "正月", "1", "2025年 · 農曆正月初一"],
    ["2025-01-29", "en", "1", "1", "2025 · Lunar 1/1"],
    ["2025-07-25", "zh-TW", "初一", "1", "2025年 · 農曆閏六月初一"],
    ["2025-07-25", "zh-CN", "初一", "1", "2025年 · 农历闰六月初一"],
    ["2025-07-25", "en", "1", "1", "2025 · Lunar leap 6/1"],
    ["2026-02-16", "zh-CN", "廿九", "29", "2025年 · 农历腊月廿九"],
    ["2026-02-16", "zh-TW", "廿九", "29", "2025年 · 農曆臘月廿九"],
  ])("%s in %s", (key, locale, compact, numericDay, full) => {
    expect(lunarLabel(key, locale, textOf(locale))).toEqual({ compact, numericDay, full });
  });

  it("writes the day number with the locale's digits", () => {
    expect(lunarLabel("2025-10-06", "ar-EG", textOf("en"))?.numericDay).toBe("١٥");
  });

  it("has no label for a day without a lunar date or a key that is not a date", () => {
    expect(lunarLabel("1900-01-30", "en", textOf("en"))).toBeNull();
    expect(lunarLabel("2026-02-30", "en", textOf("en"))).toBeNull();
    expect(lunarLabel("soon", "en", textOf("en"))).toBeNull();
    expect(lunarLabel("2100-12-31", "en", textOf("en"))?.full).toBe("2100 · Lunar 12/1");
  });

  it("labels a list of days through the locale lookup, leaving out days without a label", () => {
    const labels = lunarLabels(["2025-10-06", "1900-01-30", "2025-07-25"], "zh-TW");
    expect([...labels.keys()]).toEqual(["2025-10-06", "2025-07-25"]);
    expect(labels.get("2025-07-25")?.full).toBe("2025年 · 農曆閏六月初一");
    expect(lookups).toContain('zh-TW anniversary.lunarMonthDay ""');
    expect(lunarLabels(["2025-10-06"], "de").get("2025-10-06")?.full).toBe("2025 · ");
  });
});

describe("locale helpers", () => {
  it.each([
    ["zh-TW", "zh-Hant-TW"],
    ["zh_HK", "zh-Hant-HK"],
    ["zh-mo", "zh-Hant-MO"],
    ["zh-CN", "zh-Hans-CN"],
    ["zh_SG", "zh-Hans-SG"],
    ["zh-419", "zh-Hans-419"],
    ["zh-Hans-CN", "zh-Hans-CN"],
    ["zh", "zh"],
    ["en-US", "en-US"],
    ["en_US", "en_US"],
  ])("intlLocaleTag(%s) is %s", (locale, tag) => {
    expect(intlLocaleTag(locale)).toBe(tag);
  });

  it("formats whole numbers in the locale, empty for non-finite numbers", () => {
    expect(formatWholeNumber(1234.6, "en")).toBe("1,235");
    expect(formatWholeNumber(15, "ar-EG")).toBe("١٥");
    expect(formatWholeNumber(Number.NaN, "en")).toBe("");
    expect(formatWholeNumber(Number.POSITIVE_INFINITY, "en")).toBe("");
    expect(formatWholeNumber(7, "not a locale!")).toBe(new Intl.NumberFormat().format(7));
  });

  it("reads only the boolean true as true", () => {
    expect([true, "true", 1, null, undefined, false].map(isTrue)).toEqual([
      true,
      false,
      false,
      false,
      false,
      false,
    ]);
  });
});
