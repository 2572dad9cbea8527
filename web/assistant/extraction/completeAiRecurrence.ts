// Completes the basic repetition a model proposed from the task's own day: a weekly task
// without weekdays repeats on its start's weekday, and so on.
import { isRealDate } from "../../tasks/dates";

const FREQUENCIES = new Set(["daily", "weekly", "monthly", "yearly"]);
const ANCHOR_FIELDS = [
  "scheduledStart",
  "startTime",
  "recurrenceStartDate",
  "reminderAt",
  "deadline",
];

function anchorDay(
  fields: Record<string, unknown>,
  createdAt: string,
): { year: number; month: number; day: number } {
  const text = ANCHOR_FIELDS.map((field) => fields[field]).find(
    (value): value is string => typeof value === "string" && value.length >= 10,
  );
  const source = text?.slice(0, 10);
  if (source && /^\d{4}-\d{2}-\d{2}$/.test(source)) {
    return {
      year: Number(source.slice(0, 4)),
      month: Number(source.slice(5, 7)),
      day: Number(source.slice(8, 10)),
    };
  }
  const today = new Date(createdAt);
  return { year: today.getFullYear(), month: today.getMonth() + 1, day: today.getDate() };
}

export function completeAiRecurrence(fields: Record<string, unknown>, createdAt: string): void {
  if (fields.recurrenceRule !== undefined || fields.recurrenceFrequency === undefined) return;
  const frequency = fields.recurrenceFrequency;
  if (typeof frequency !== "string" || !FREQUENCIES.has(frequency)) {
    delete fields.recurrenceFrequency;
    return;
  }
  const anchor = anchorDay(fields, createdAt);
  if (
    frequency === "weekly" &&
    !(Array.isArray(fields.recurringDays) && fields.recurringDays.length)
  ) {
    fields.recurringDays = [
      new Date(Date.UTC(anchor.year, anchor.month - 1, anchor.day)).getUTCDay(),
    ];
  }
  if (
    frequency === "monthly" &&
    !(
      Number.isInteger(fields.monthlyDay) &&
      (fields.monthlyDay as number) >= 1 &&
      (fields.monthlyDay as number) <= 31
    )
  ) {
    fields.monthlyDay = anchor.day;
  }
  if (
    frequency === "yearly" &&
    !(
      Number.isInteger(fields.yearlyMonth) &&
      Number.isInteger(fields.yearlyDay) &&
      isRealDate(2000, fields.yearlyMonth as number, fields.yearlyDay as number)
    )
  ) {
    fields.yearlyMonth = anchor.month;
    fields.yearlyDay = anchor.day;
  }
}
