import { compareDates, dayKeyOf, localDate, WEEKDAY_NAMES, weekdayOf } from "./calendarDays";
import type { HolidayDate } from "./dateContext";
import { HOLIDAY_TABLE } from "./holidayTable";
import { lunarPhraseDates, type NamedDate } from "./lunarPhrases";
import { mainlandHolidayDates } from "./mainlandHolidays";

function holidayDate({ name, date }: NamedDate): HolidayDate {
  return { name, date: dayKeyOf(date), weekday: WEEKDAY_NAMES[weekdayOf(date)] };
}

/** The dates of the holidays a text names: statutory blocks, lunar phrases, then the table. */
export function namedHolidayDates(text: string, now: Date): HolidayDate[] {
  if (!text) return [];
  const today = localDate(now);
  const found: NamedDate[] = [
    ...mainlandHolidayDates(text, now),
    ...lunarPhraseDates(text, now).map(({ name, date }) => ({
      name: `${name} (lunar date, one occurrence)`,
      date,
    })),
  ];
  for (const row of HOLIDAY_TABLE) {
    if (!row.pattern.test(text)) continue;
    const thisYear = row.dateIn(today.year);
    const date =
      thisYear && compareDates(thisYear, today) >= 0 ? thisYear : row.dateIn(today.year + 1);
    if (date) found.push({ name: row.name, date });
  }
  return found.map(holidayDate);
}
