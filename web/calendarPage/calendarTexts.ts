// Texts of the calendar page that the locale tables do not hold: the period marker texts,
// their legend and the diary tab.
import { keyedLookup, type KeyedTexts, type TextLookup } from "../tasks/copy/keyedTexts";

const TEXTS: KeyedTexts = {
  english: {
    "couple.periodCalActual": "Period day {count}",
    "couple.periodCalPredicted": "Expected period",
    "couple.periodCalOvulation": "Est. ovulation",
    "couple.periodCalFertile": "Fertile window",
    "calendar.diaryTab": "Diary",
    "calendar.legendPeriod": "Period",
  },
  traditional: {
    "couple.periodCalActual": "經期第 {count} 天",
    "couple.periodCalPredicted": "預計經期",
    "couple.periodCalOvulation": "預估排卵日",
    "couple.periodCalFertile": "易孕期",
    "calendar.diaryTab": "日記",
    "calendar.legendPeriod": "經期",
  },
  simplified: {
    "couple.periodCalActual": "经期第 {count} 天",
    "couple.periodCalPredicted": "预计经期",
    "couple.periodCalOvulation": "预估排卵日",
    "couple.periodCalFertile": "易孕期",
    "calendar.diaryTab": "日记",
    "calendar.legendPeriod": "经期",
  },
};

export function calendarLookup(locale: string): TextLookup {
  return keyedLookup(locale, TEXTS);
}
