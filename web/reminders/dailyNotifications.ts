// The daily notifications: the morning brief, the mood and streak reminders and the
// assistant's afternoon check-in, for yesterday, today and the next two days.
import type { Reminder } from "../shell/bridge/reminders";
import { fillPlaceholders, translate } from "../shell/localisation";
import { dayKey, parseDateTime } from "../tasks/dates";
import { shiftDay } from "../tasks/occurrences/dayShift";
import { occurrencesInRange } from "../tasks/occurrences/range";
import { isCompletedOn, isMemoTask, isParcelTask } from "../tasks/occurrences/taskDays";
import type { Task } from "../tasks/taskTypes";
import { parseClockTime } from "./clockTime";
import { firstCodePoints } from "./reminderText";

export interface DailyNotificationOptions {
  morning: boolean;
  mood: boolean;
  morningBriefTime: string;
  moodReminderTime: string;
  dorvoNudgesEnabled: boolean;
  streakReminderEnabled: boolean;
}

const LOOK_BACK_MS = 86_400_000;
const DAY_OFFSETS = [-1, 0, 1, 2];

function text(locale: string, key: string, fallback: string, values = {}): string {
  return fillPlaceholders(translate(locale, key, fallback), values);
}

function isPlanned(task: Task): boolean {
  return (
    task.archivedAt === undefined &&
    !isParcelTask(task) &&
    !isMemoTask(task) &&
    task.structure?.goal === undefined
  );
}

/** The day's open entries: the occurrences on that day, or a one-off task visible that day. */
function openEntriesOn(tasks: readonly Task[], day: string): Task[] {
  return tasks.filter(isPlanned).flatMap((task) =>
    occurrencesInRange(task, day, day)
      .filter((entry) => !isCompletedOn(task, entry.date ?? day))
      .map((entry) => entry.task),
  );
}

/** The moment of an entry on the day, from its first time field; none for all-day entries. */
function momentOn(task: Task, day: string): Date | undefined {
  if (task.calendarAllDay === true) return undefined;
  const text = [
    task.reminderAt,
    task.startTime,
    task.scheduledStart,
    task.deadline,
    task.endTime,
    task.scheduledEnd,
  ].find((value): value is string => typeof value === "string" && value !== "");
  if (text === undefined || text.length <= 10) return undefined;
  const moment = parseDateTime(text);
  return moment && dayKey(moment) === day ? moment : undefined;
}

function clockLabel(moment: Date, locale: string): string {
  const options: Intl.DateTimeFormatOptions = { hour: "numeric", minute: "2-digit" };
  try {
    return new Intl.DateTimeFormat(locale, options).format(moment);
  } catch {
    return new Intl.DateTimeFormat(undefined, options).format(moment);
  }
}

function morningBrief(
  tasks: readonly Task[],
  day: string,
  at: number,
  locale: string,
): Reminder | undefined {
  const candidates = openEntriesOn(tasks, day).map((task) => ({
    task,
    moment: momentOn(task, day),
  }));
  if (candidates.length === 0) return undefined;
  candidates.sort((a, b) => (a.moment?.getTime() ?? Infinity) - (b.moment?.getTime() ?? Infinity));
  const count = candidates.length;
  const titleKey = count === 1 ? "retention.briefTitleOne" : "retention.briefTitleOther";
  const title = text(locale, titleKey, "Your plan for today", { count });
  const first = candidates[0];
  const body = first.moment
    ? text(locale, "retention.briefBodyTimed", "{time} · {title}", {
        time: clockLabel(first.moment, locale),
        title: first.task.title,
      })
    : text(locale, "retention.briefBodyUntimed", "{title}", { title: first.task.title });
  return { id: `morning:${day}`, title, body: firstCodePoints(body, 500), at };
}

/** Consecutive days with a mood entry, counted back from the day before `day`. */
export function moodStreak(moodDays: readonly string[], day: string): number {
  const logged = new Set(moodDays);
  let count = 0;
  for (let cursor = shiftDay(day, -1); logged.has(cursor); cursor = shiftDay(cursor, -1)) {
    count += 1;
  }
  return count;
}

/**
 * The daily notifications around the local date of `now` (milliseconds). `moodDays` are the day
 * keys that already have a mood entry.
 */
export function buildDailyNotifications(
  tasks: readonly Task[],
  moodDays: readonly string[],
  now: number,
  locale: string,
  options: DailyNotificationOptions,
): Reminder[] {
  const brief = parseClockTime(options.morningBriefTime, 8);
  const mood = parseClockTime(options.moodReminderTime, 21);
  const cutoff = now - LOOK_BACK_MS;
  const base = new Date(now);
  const reminders: Reminder[] = [];
  for (const offset of DAY_OFFSETS) {
    const timeOn = (hour: number, minute: number) =>
      new Date(
        base.getFullYear(),
        base.getMonth(),
        base.getDate() + offset,
        hour,
        minute,
      ).getTime();
    const day = dayKey(new Date(timeOn(12, 0)));
    const hasMood = moodDays.includes(day);

    const briefAt = timeOn(brief.hour, brief.minute);
    if (options.morning && briefAt >= cutoff) {
      const reminder = morningBrief(tasks, day, briefAt, locale);
      if (reminder) reminders.push(reminder);
    }

    const moodAt = timeOn(mood.hour, mood.minute);
    if (options.mood && moodAt >= cutoff && !hasMood) {
      reminders.push({
        id: `mood:${day}`,
        title: text(locale, "mood.reminderTitle", "How was your day?"),
        body: text(locale, "mood.reminderBody", "Pick a face to log today’s mood."),
        at: moodAt,
      });
    }

    const streakAt = timeOn(20, 30);
    const streak = moodStreak(moodDays, day);
    if (options.streakReminderEnabled && streak > 0 && !hasMood && streakAt >= cutoff) {
      reminders.push({
        id: `streak:${day}`,
        title: text(locale, "retention.streakReminderTitle", "Keep your streak going"),
        body: text(
          locale,
          "retention.streakReminderBody",
          "Day {count} streak — check in before midnight.",
          { count: streak },
        ),
        at: streakAt,
      });
    }

    const nudgeAt = timeOn(15, 0);
    if (options.dorvoNudgesEnabled && nudgeAt >= cutoff) {
      const left = openEntriesOn(tasks, day).length;
      if (left > 0) {
        reminders.push({
          id: `dorvo-nudge:${day}`,
          title: text(locale, "retention.nudgeTitle", "Dorvo check-in"),
          body: text(locale, "retention.nudgeBody", "{count} items left today.", { count: left }),
          at: nudgeAt,
        });
      }
    }
  }
  return reminders;
}
