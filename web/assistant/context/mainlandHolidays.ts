// Mainland China's statutory holiday blocks: the last workday before a block, its last day off,
// the first workday after it, and weekend make-up workdays, for questions that ask about them.
import { type GregorianDate } from "../../calendar/lunar";
import { hasChinaHolidayYear, isChinaHoliday, isChinaWorkday } from "../../calendar/holidays";
import { localTimeZone } from "../../shell/time/localTimeZone";
import { addDays, compareDates, dayKeyOf, localDate, weekdayOf } from "./calendarDays";
import { lunarDay, qingmingDate } from "./holidayTable";
import type { NamedDate } from "./lunarPhrases";

const MAINLAND_ZONES = new Set([
  "Asia/Shanghai",
  "Asia/Chongqing",
  "Asia/Chungking",
  "Asia/Harbin",
  "Asia/Urumqi",
  "Asia/Kashgar",
  "PRC",
]);

export function isMainlandTimeZone(zone: string = localTimeZone()): boolean {
  return MAINLAND_ZONES.has(zone);
}

const ELEVEN = "十一(?![月号號点點日])";
const NAMED = "国庆|國慶|春节|春節|过年|過年|五一|劳动节|勞動節|清明|端午|中秋|元旦";
const LAST_DAY_OFF = new RegExp(
  `(?:假期|长假|長假|小长假|小長假|放假|连假|連假|国庆|國慶|${ELEVEN}|春节|春節|五一|清明|端午|中秋|元旦)` +
    "[^，,。.；;\\n]{0,6}?(?:最后一天|最後一天|结束|結束)",
);
const FIRST_WORKDAY_AFTER = new RegExp(
  "节后|節後|收假|假期(?:结束后|結束後|后|後)|(?:放假|假期|长假|長假)(?:回来|回來)" +
    `|(?:${NAMED})(?:节|節|假期|长假|長假)?(?:之后|之後|过后|過後|后|後)(?!天)`,
);
const BACK_TO_WORK = /开工|開工|复工|復工|上班第一天|第一天上班|返工第一天/;
const HOLIDAY_WORD = new RegExp(
  `假期|长假|長假|小长假|小長假|放假|连假|連假|节日|節日|国庆|國慶|${ELEVEN}|春节|春節|过年|過年|五一|劳动节|勞動節|清明|端午|中秋|元旦`,
);
const LAST_WORKDAY_BEFORE = new RegExp(
  `(?:放假|假期|长假|長假|${NAMED}|节|節)之?前的?(?:最后|最後)` +
    "(?:一天上班|一个工作日|一個工作日|一个上班日|一個上班日|一天班)",
);
const MAKE_UP = /补班|補班|调休上班|調休上班/;

const ANCHORS: readonly [RegExp, (year: number) => GregorianDate | null][] = [
  [
    /(?:国庆|國慶|十一)(?:假期|长假|長假|黄金周|黃金週|放假|小长假)/,
    (year) => ({ year, month: 10, day: 1 }),
  ],
  [/春节|春節|过年|過年/, (year) => lunarDay(year, 1, 1)],
  [/五一|劳动节|勞動節/, (year) => ({ year, month: 5, day: 1 })],
  [/清明/, qingmingDate],
  [/端午/, (year) => lunarDay(year, 5, 5)],
  [/中秋/, (year) => lunarDay(year, 8, 15)],
  [/元旦/, (year) => ({ year, month: 1, day: 1 })],
];

const isOff = (date: GregorianDate) => isChinaHoliday(dayKeyOf(date));
const isWorkday = (date: GregorianDate) => isChinaWorkday(dayKeyOf(date));

function walk(
  from: GregorianDate,
  step: 1 | -1,
  keep: (date: GregorianDate) => boolean,
): GregorianDate {
  let date = from;
  while (keep(addDays(date, step))) date = addDays(date, step);
  return date;
}

/** The first workday from `from` (inclusive) in direction `step`, within 14 days, else the 15th. */
function nearestWorkday(from: GregorianDate, step: 1 | -1): GregorianDate {
  for (let offset = 0; offset < 14; offset += 1) {
    const date = addDays(from, offset * step);
    if (isWorkday(date)) return date;
  }
  return addDays(from, 14 * step);
}

interface Block {
  first: GregorianDate;
  last: GregorianDate;
}

function holidayBlock(text: string, today: GregorianDate): Block | null {
  const earliest = addDays(today, -60);
  const anchorOf = ANCHORS.find(([pattern]) => pattern.test(text))?.[1];
  if (anchorOf) {
    for (const year of [today.year, today.year + 1]) {
      const anchor = anchorOf(year);
      if (!anchor || !isOff(anchor)) continue;
      const first = walk(anchor, -1, (date) => isOff(date) && compareDates(date, earliest) >= 0);
      const last = walk(anchor, 1, isOff);
      if (compareDates(last, today) >= 0) return { first, last };
    }
    return null;
  }
  for (let offset = 0; offset <= 60; offset += 1) {
    const day = addDays(today, offset);
    if (!isOff(day)) continue;
    const first = walk(day, -1, (date) => isOff(date) && compareDates(date, today) >= 0);
    return { first, last: walk(day, 1, isOff) };
  }
  return null;
}

export function mainlandHolidayDates(text: string, now: Date): NamedDate[] {
  const today = localDate(now);
  const mainland = isMainlandTimeZone() || /大陆|大陸|内地|內地/.test(text);
  if (!mainland || !hasChinaHolidayYear(today.year)) return [];
  const asksLastDayOff = LAST_DAY_OFF.test(text);
  const asksFirstWorkday =
    FIRST_WORKDAY_AFTER.test(text) || (BACK_TO_WORK.test(text) && HOLIDAY_WORD.test(text));
  const asksLastWorkday = LAST_WORKDAY_BEFORE.test(text);
  const asksMakeUp = MAKE_UP.test(text);
  if (!asksLastDayOff && !asksFirstWorkday && !asksLastWorkday && !asksMakeUp) return [];

  const found: NamedDate[] = [];
  const block = holidayBlock(text, today);
  if (block && asksLastWorkday) {
    const before = nearestWorkday(addDays(block.first, -1), -1);
    if (compareDates(before, today) >= 0)
      found.push({ name: "中国大陆放假前最后一个上班日", date: before });
  }
  if (block && asksLastDayOff) found.push({ name: "中国大陆法定放假最后一天", date: block.last });
  if (block && asksFirstWorkday) {
    found.push({
      name: "中国大陆节后第一个上班日",
      date: nearestWorkday(addDays(block.last, 1), 1),
    });
  }
  if (asksMakeUp) {
    for (let offset = 0; offset <= 40; offset += 1) {
      const day = addDays(today, offset);
      const weekday = weekdayOf(day);
      if ((weekday === 0 || weekday === 6) && isWorkday(day)) {
        found.push({ name: "中国大陆调休补班日（周末要上班）", date: day });
        break;
      }
    }
  }
  return found;
}
