// Assembles the task-extraction system prompt: the fixed contract, the mode's envelope, and
// the request context (locale, today's calendar, categories, current time, holiday dates).
import {
  clockContext,
  currentTimeBlock,
  holidayDatesLine,
  todayCalendarBlock,
} from "../context/dateContext";
import type { ClockContext, HolidayDate } from "../context/dateContext";
import { namedHolidayDates } from "../context/namedHolidayDates";
import { CONTRACT, MODE_MULTI, PHOTO_CONTEXT, REQUEST_CONTEXT_HEADING } from "./promptTexts";

export type ExtractionMode = "voice" | "photo";

export interface ExtractionPromptOptions {
  language: string;
  categories: readonly string[];
  mode: ExtractionMode;
  categoryParents: Readonly<Record<string, string>>;
  modeRules: string;
  clock: ClockContext;
  holidays: readonly HolidayDate[];
}

function outputLocale(language: string): string {
  if (language === "zh") return "zh-TW";
  if (language === "yue") return "yue-Hant-HK";
  return language;
}

function scriptRule(locale: string): string {
  if (/^(?:zh-tw|zh-hk|zh-mo|yue)/i.test(locale)) {
    return "Use Traditional Chinese characters; yue means natural Cantonese in Traditional script.";
  }
  if (/^(?:zh-cn|zh-sg|zh-hans)/i.test(locale)) return "Use Simplified Chinese characters.";
  return "";
}

export function renderExtractionPrompt(options: ExtractionPromptOptions): string {
  const locale = outputLocale(options.language);
  const modeRules = options.modeRules.trim();
  const context = [
    REQUEST_CONTEXT_HEADING,
    `The selected output locale is ${JSON.stringify(locale)}. ${scriptRule(locale)}`,
    todayCalendarBlock(options.clock),
    `Existing category JSON data: ${JSON.stringify(options.categories)}`,
    `Child-to-parent JSON data: ${JSON.stringify(options.categoryParents)}`,
    currentTimeBlock(options.clock),
  ].join("\n");
  const holidays = options.mode === "voice" ? holidayDatesLine(options.holidays) : "";
  return (
    `${CONTRACT}\n${MODE_MULTI}\n` +
    (options.mode === "photo" ? PHOTO_CONTEXT : "") +
    (modeRules ? `\n${modeRules}\n` : "") +
    `\n${context}` +
    (holidays ? `\n${holidays}` : "")
  );
}

export function buildExtractionPrompt(
  locale: string,
  categories: readonly string[],
  now: Date,
  mode: ExtractionMode,
  categoryParents: Readonly<Record<string, string>>,
  modeRules: string,
  sourceText: string,
): string {
  return renderExtractionPrompt({
    language: locale,
    categories,
    mode,
    categoryParents,
    modeRules,
    clock: clockContext(now),
    holidays: mode === "voice" ? namedHolidayDates(sourceText, now) : [],
  });
}
