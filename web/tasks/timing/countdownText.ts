// The text of a timing's countdown chip.
import type { TextLookup } from "../copy/keyedTexts";
import type { TaskTiming } from "./taskTiming";

const WORDS = { deadline: "deadline", reminder: "reminder", start: "starts" } as const;

function fill(text: string, name: string, value: number): string {
  return text.replaceAll(`{${name}}`, String(value));
}

export function countdownText(timing: TaskTiming, lookup: TextLookup): string {
  if (timing.date === null || timing.kind === null || timing.state === "undated") {
    return lookup("allTodos.undated");
  }
  if (timing.state === "ongoing") return lookup("allTodos.ongoing");
  const days = Math.abs(timing.dayDifference ?? 0);
  if (timing.state === "overdue") {
    if (days > 1) return fill(lookup("allTodos.overdueDays"), "days", days);
    return lookup(days === 1 ? "taskRow.overdueOneDay" : "allTodos.overdueToday");
  }
  if (timing.state === "past") {
    return lookup(timing.kind === "reminder" ? "allTodos.pastReminder" : "allTodos.pastStart");
  }
  const key = `allTodos.${WORDS[timing.kind]}`;
  if (days > 1) return fill(lookup(`${key}InDays`), "days", days);
  if (days === 1) return lookup(`${key}Tomorrow`);
  const minutes = timing.minutesRemaining;
  if (!timing.dateOnly && minutes !== null && minutes > 0) {
    if (minutes < 60) return fill(lookup(`${key}InMinutes`), "minutes", minutes);
    return fill(lookup(`${key}InHours`), "hours", Math.floor(minutes / 60));
  }
  return lookup(`${key}Today`);
}
