// The tasks of a large workspace for the speed benches and the desktop test: 2,000 tasks
// around the given day, a quarter of them recurring with mixed rules (daily, weekly, monthly,
// yearly, counted and open-ended, some in named time zones, some in the older repeat fields).

const ZONES = ["Asia/Shanghai", "Europe/Berlin", "America/New_York", "Asia/Taipei"];

/** A small seeded generator, so every run builds the same tasks. */
function random(seed) {
  let state = seed;
  return () => {
    state = (state + 0x6d2b79f5) | 0;
    let mixed = Math.imul(state ^ (state >>> 15), 1 | state);
    mixed = (mixed + Math.imul(mixed ^ (mixed >>> 7), 61 | mixed)) ^ mixed;
    return ((mixed ^ (mixed >>> 14)) >>> 0) / 4_294_967_296;
  };
}

const pad = (n) => String(n).padStart(2, "0");

/** The local day `offset` days after `today` (a Date). */
function localDay(today, offset) {
  const date = new Date(today.getFullYear(), today.getMonth(), today.getDate() + offset, 12);
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

function recurrence(next, pick, today, index) {
  const start = localDay(today, -Math.floor(next() * 1500));
  const time = `T${pad(7 + Math.floor(next() * 12))}:${pick(["00", "30"])}:00`;
  if (index % 5 === 0) {
    // The older repeat fields.
    const frequency = pick(["daily", "weekly", "monthly", "yearly"]);
    return {
      scheduledStart: start + time,
      startTime: start + time,
      recurrenceFrequency: frequency,
      recurringDays: [1 + Math.floor(next() * 5)],
      monthlyDay: 1 + Math.floor(next() * 28),
      yearlyMonth: 1 + Math.floor(next() * 12),
      yearlyDay: 1 + Math.floor(next() * 28),
      recurrenceStartDate: start,
    };
  }
  const kind = next();
  const rule =
    kind < 0.35
      ? { frequency: "daily", interval: pick([1, 1, 2]) }
      : kind < 0.7
        ? { frequency: "weekly", interval: 1, byWeekday: [{ day: pick([1, 2, 3, 4, 5]) }] }
        : kind < 0.9
          ? { frequency: "monthly", interval: 1, byMonthDay: [pick([1, 15, -1])] }
          : { frequency: "yearly", interval: 1 };
  if (next() < 0.2) rule.count = pick([10, 100, 500, 2000]);
  const allDay = next() < 0.3;
  return {
    scheduledStart: allDay ? start : start + time,
    startTime: allDay ? start : start + time,
    ...(allDay && { calendarAllDay: true }),
    recurrenceRule: {
      version: 1,
      dtstart: allDay ? start : start + time,
      ...(allDay && { allDay: true }),
      ...(index % 3 === 0 && { timeZone: pick(ZONES) }),
      rules: [rule],
    },
  };
}

/** `count` tasks (a quarter recurring) around `today`, the same ones on every call. */
export function largeTaskList(today = new Date(), count = 2000) {
  const next = random(20_261_216);
  const pick = (items) => items[Math.floor(next() * items.length)];
  return Array.from({ length: count }, (_, index) => {
    const task = {
      id: `large-${index}`,
      title: `Task ${index}`,
      note: index % 3 === 0 ? "A short note" : "",
      category: pick(["", "生活", "健康", "Work"]),
      priority: pick([25, 50, 75]),
      estimatedMinutes: 25,
      taskType: "schedule",
      taskCategory: "schedule",
      isCompleted: false,
      completedDates: [],
      createdAt: "2024-01-01T00:00:00.000Z",
    };
    if (index % 4 === 0) {
      Object.assign(task, recurrence(next, pick, today, index / 4));
      if (next() < 0.3) task.completedDates = [localDay(today, -1)];
      return task;
    }
    const day = localDay(today, Math.floor(next() * 200) - 100);
    const time = `${day}T${pad(8 + (index % 10))}:00:00`;
    Object.assign(task, { scheduledStart: time, startTime: time });
    if (day < localDay(today, 0) && next() < 0.7) {
      task.isCompleted = true;
      task.completedDates = [day];
    }
    return task;
  });
}
