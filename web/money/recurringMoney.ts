// Recurring money rules (rent, salary): the rules document kept in the account's preferences
// and the occurrences due up to today, with ids that are the same on every device.
import { dayKeyFromIndex, dayKeyIndex, formatDayKey, readDayKey } from "../calendar/dayMath";
import { currencyCode } from "./currency";
import { stableUuid } from "./stableId";
import { isRecord, normalizeMoneyCategory, timeMs, type MoneyDirection } from "./ledger";

export const RECURRING_RULE_LIMIT = 100;

export type RecurringFrequency = "monthly" | "weekly" | "yearly";

export interface RecurringMoneyRule {
  id: string;
  title: string;
  direction: MoneyDirection;
  amountMinor: number;
  currency: string;
  category: string;
  frequency: RecurringFrequency;
  dayOfMonth: number;
  monthOfYear?: number;
  dayOfWeek?: number;
  startDay: string;
  enabled: boolean;
  note?: string;
  updatedAt: string;
}

export interface RecurringMoneyRules {
  version: 1;
  rules: Record<string, RecurringMoneyRule>;
  cleared: Record<string, string>;
}

export const EMPTY_RECURRING_RULES: RecurringMoneyRules = Object.freeze({
  version: 1,
  rules: Object.freeze({}) as Record<string, RecurringMoneyRule>,
  cleared: Object.freeze({}) as Record<string, string>,
});

export interface RecurringOccurrence {
  id: string;
  day: string;
  direction: MoneyDirection;
  amountMinor: number;
  currency: string;
  category: string;
  title: string;
  note?: string;
  source: "manual";
  initialVersionAt: string;
}

function clampInteger(value: unknown, low: number, high: number): number | null {
  if (typeof value !== "number" || !Number.isFinite(value)) return null;
  return Math.min(high, Math.max(low, Math.trunc(value)));
}

export function normalizeRecurringRule(value: unknown): RecurringMoneyRule | null {
  if (!isRecord(value)) return null;
  const id = typeof value.id === "string" ? value.id.trim().slice(0, 64) : "";
  const title = typeof value.title === "string" ? value.title.trim().slice(0, 80) : "";
  const currency = currencyCode(value.currency);
  const amount = value.amountMinor;
  const start = readDayKey(value.startDay) ? (value.startDay as string) : null;
  if (!id || !title || !currency || !start) return null;
  if (
    typeof amount !== "number" ||
    !Number.isInteger(amount) ||
    amount < 1 ||
    amount > 99_999_999_999
  )
    return null;
  const direction: MoneyDirection = value.direction === "income" ? "income" : "expense";
  const frequency: RecurringFrequency =
    value.frequency === "weekly" || value.frequency === "yearly" ? value.frequency : "monthly";
  const note = typeof value.note === "string" ? value.note.trim().slice(0, 500) : "";
  return {
    id,
    title,
    direction,
    amountMinor: amount,
    currency,
    category: normalizeMoneyCategory(value.category, direction),
    frequency,
    dayOfMonth: clampInteger(value.dayOfMonth, 1, 31) ?? 1,
    ...(frequency === "yearly"
      ? { monthOfYear: clampInteger(value.monthOfYear, 1, 12) ?? Number(start.slice(5, 7)) }
      : {}),
    ...(frequency === "weekly" ? { dayOfWeek: clampInteger(value.dayOfWeek, 0, 6) ?? 1 } : {}),
    startDay: start,
    enabled: value.enabled !== false,
    ...(note ? { note } : {}),
    updatedAt:
      typeof value.updatedAt === "string" && timeMs(value.updatedAt) !== null
        ? value.updatedAt
        : "1970-01-01T00:00:00.000Z",
  };
}

export function normalizeRecurringRules(value: unknown): RecurringMoneyRules {
  if (!isRecord(value)) return EMPTY_RECURRING_RULES;
  const rules: Record<string, RecurringMoneyRule> = {};
  let held = 0;
  if (isRecord(value.rules)) {
    for (const raw of Object.values(value.rules)) {
      if (held >= RECURRING_RULE_LIMIT) break;
      const rule = normalizeRecurringRule(raw);
      if (!rule) continue;
      if (!rules[rule.id]) held += 1;
      rules[rule.id] = rule;
    }
  }
  const cleared: Record<string, string> = {};
  if (isRecord(value.cleared)) {
    for (const [id, time] of Object.entries(value.cleared)) {
      if (typeof time === "string" && timeMs(time) !== null && !rules[id]) cleared[id] = time;
    }
  }
  return { version: 1, rules, cleared };
}

/** The UUID-form id of a rule's occurrence in one period; the same on every device. */
export function recurringEntryId(ruleId: string, periodKey: string): string {
  return stableUuid(`vl-rec-exp:${ruleId}:${periodKey}`);
}

export function newRecurringRuleId(): string {
  let random = "";
  while (random.length < 8) random += Math.random().toString(36).slice(2);
  return recurringEntryId("rule", `${Date.now().toString(36)}-${random.slice(0, 8)}`);
}

function daysInMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

function localDayKey(date: Date): string {
  return formatDayKey(date.getFullYear(), date.getMonth() + 1, date.getDate());
}

function rulePeriods(rule: RecurringMoneyRule, today: string): { day: string; key: string }[] {
  const periods: { day: string; key: string }[] = [];
  const [year, month] = [Number(today.slice(0, 4)), Number(today.slice(5, 7))];
  const [startYear, startMonth] = [
    Number(rule.startDay.slice(0, 4)),
    Number(rule.startDay.slice(5, 7)),
  ];
  if (rule.frequency === "monthly") {
    const current = year * 12 + (month - 1);
    for (
      let index = Math.max(startYear * 12 + startMonth - 1, current - 35);
      index <= current;
      index += 1
    ) {
      const y = Math.floor(index / 12);
      const m = (index % 12) + 1;
      const day = formatDayKey(y, m, Math.min(rule.dayOfMonth, daysInMonth(y, m)));
      periods.push({ day, key: day.slice(0, 7) });
    }
  } else if (rule.frequency === "yearly") {
    const m = Math.min(12, Math.max(1, rule.monthOfYear ?? startMonth));
    for (let y = Math.max(startYear, year - 4); y <= year; y += 1) {
      const day = formatDayKey(y, m, Math.min(rule.dayOfMonth, daysInMonth(y, m)));
      periods.push({ day, key: String(y).padStart(4, "0") });
    }
  } else {
    const todayIndex = dayKeyIndex(today) as number;
    let index = Math.max(dayKeyIndex(rule.startDay) as number, todayIndex - 1092);
    // Day index 0 (1970-01-01) was a Thursday.
    const weekday = rule.dayOfWeek ?? 1;
    index += (((weekday - ((index + 4) % 7)) % 7) + 7) % 7;
    for (; index <= todayIndex; index += 7) {
      const day = dayKeyFromIndex(index);
      periods.push({ day, key: day });
    }
  }
  return periods;
}

/** The occurrences of the enabled rules from their start day up to the local day of `now`. */
export function dueRecurringEntries(
  rules: RecurringMoneyRules,
  now: Date | number = new Date(),
): RecurringOccurrence[] {
  const date = new Date(now);
  if (!Number.isFinite(date.getTime())) return [];
  const today = localDayKey(date);
  if (!readDayKey(today)) return [];
  const due: RecurringOccurrence[] = [];
  for (const rule of Object.values(rules.rules)) {
    if (!rule.enabled || rule.startDay > today) continue;
    for (const { day, key } of rulePeriods(rule, today)) {
      if (day < rule.startDay || day > today) continue;
      const start = Date.UTC(
        Number(day.slice(0, 4)),
        Number(day.slice(5, 7)) - 1,
        Number(day.slice(8, 10)),
      );
      const occurrence: RecurringOccurrence = {
        id: recurringEntryId(rule.id, key),
        day,
        direction: rule.direction,
        amountMinor: rule.amountMinor,
        currency: rule.currency,
        category: rule.category,
        title: rule.title,
        source: "manual",
        initialVersionAt: new Date(start - 259_200_000).toISOString(),
      };
      if (rule.note) occurrence.note = rule.note;
      due.push(occurrence);
    }
  }
  return due;
}
