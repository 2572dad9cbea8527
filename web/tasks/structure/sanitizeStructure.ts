// Turns an untrusted `structure` value (a cloud row, a phone record) into its canonical form.
import { isLooseInstant, isStrictInstant } from "../dates";
import { sanitizeChecklist } from "./checklist";
import { sanitizeCheckIns } from "./checkIns";
import { normalizeGoalStepOccurrences } from "./completionState";
import { sanitizeCompletionTimes } from "./completionTimes";
import { sanitizeFocus, sanitizeFocusHistory } from "./focus";
import { sanitizeGoal } from "./goal";
import { sanitizeParcel } from "./parcel";
import { sanitizePayment } from "./payment";
import { sanitizePeriodTarget } from "./periodTarget";
import type { TaskStructure } from "./structureTypes";
import {
  cleanText,
  cutText,
  isObject,
  isWholeNumber,
  ITEM_ID_MAX,
  jsonLength,
  type JsonObject,
} from "./text";

const KINDS = new Set(["checklist", "project", "goal", "waiting"]);
const CLOCK_TIME = /^([01]\d|2[0-3]):[0-5]\d$/;
const MAX_UNKNOWN_JSON = 20_000;

function enabledFlag(value: unknown): { enabled: true } | undefined {
  return isObject(value) && value.enabled === true ? { enabled: true } : undefined;
}

function sanitizeGoalStepLink(value: unknown) {
  if (!isObject(value)) return undefined;
  const goalId = cleanText(value.goalId, 240);
  const itemId = cleanText(value.itemId, ITEM_ID_MAX);
  return goalId !== undefined && itemId !== undefined ? { goalId, itemId } : undefined;
}

function sanitizeDailyTimes(value: unknown) {
  if (!isObject(value) || !Array.isArray(value.times)) return undefined;
  const times = [
    ...new Set(value.times.filter((t): t is string => typeof t === "string" && CLOCK_TIME.test(t))),
  ].sort();
  return times.length >= 2 && times.length <= 6 ? { times } : undefined;
}

function sanitizeWaitingNudge(value: unknown) {
  if (!isObject(value) || !isWholeNumber(value.days, 0, 30) || !isStrictInstant(value.since)) {
    return undefined;
  }
  return { days: value.days, since: value.since };
}

function sanitizeRepeatReminder(value: unknown) {
  if (!isObject(value) || (value.minutes !== 10 && value.minutes !== 60)) return undefined;
  return { minutes: value.minutes };
}

const KNOWN_MEMBERS: Record<string, (value: unknown, input: JsonObject) => unknown> = {
  goalStepLink: sanitizeGoalStepLink,
  goalStepOccurrences: (value) => {
    const map = normalizeGoalStepOccurrences(value);
    return map && Object.keys(map).length > 0 ? map : undefined;
  },
  alarm: enabledFlag,
  kind: (value) => (typeof value === "string" && KINDS.has(value) ? value : undefined),
  items: sanitizeChecklist,
  goal: sanitizeGoal,
  waitingFor: (value) => cutText(value, 500),
  waitingWhat: (value) => cutText(value, 500),
  waitingNudge: (value, input) =>
    cutText(input.waitingFor, 500) !== undefined || cutText(input.waitingWhat, 500) !== undefined
      ? sanitizeWaitingNudge(value)
      : undefined,
  importantReminders: enabledFlag,
  fixedDeadlineAt: (value) => (isLooseInstant(value) ? value : undefined),
  repeatReminder: sanitizeRepeatReminder,
  timeframe: (value) => cutText(value, 200),
  parcel: sanitizeParcel,
  memo: enabledFlag,
  checkIns: sanitizeCheckIns,
  dailyTimes: sanitizeDailyTimes,
  focus: sanitizeFocus,
  focusHistory: sanitizeFocusHistory,
  completionTimes: sanitizeCompletionTimes,
  payment: sanitizePayment,
  periodTarget: sanitizePeriodTarget,
};

function isKeptUnknown(name: string, value: unknown): boolean {
  if (name.startsWith("__") || name === "constructor" || name === "prototype") return false;
  const length = jsonLength(value);
  return length !== undefined && length <= MAX_UNKNOWN_JSON;
}

/** The canonical structure, or undefined when no member survives. */
export function sanitizeStructure(value: unknown): TaskStructure | undefined {
  if (!isObject(value)) return undefined;
  const structure: TaskStructure = {};
  for (const [name, sanitize] of Object.entries(KNOWN_MEMBERS)) {
    const member = sanitize(value[name], value);
    if (member !== undefined) structure[name] = member;
  }
  for (const [name, member] of Object.entries(value)) {
    if (!Object.hasOwn(KNOWN_MEMBERS, name) && isKeptUnknown(name, member)) {
      structure[name] = member;
    }
  }
  return Object.keys(structure).length > 0 ? structure : undefined;
}

/** The sanitised structure, or the older row form: a checklist made of the given items. */
export function structureWithItems(value: unknown, items: unknown): TaskStructure | undefined {
  const structure = sanitizeStructure(value);
  if (structure || !Array.isArray(items) || items.length === 0) return structure;
  return sanitizeStructure({ kind: "checklist", items });
}
