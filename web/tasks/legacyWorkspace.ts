// The version-1 snapshot of the earlier desktop program: its check and its one-time migration
// into a new workspace document.
import { isObject } from "./structure/text";
import { createTask } from "./taskRecord";
import type { Task } from "./taskTypes";
import { validateTask } from "./validateTask";
import { createWorkspace } from "./workspace";
import type { Workspace } from "./workspaceTypes";

const MAX_LEGACY_TASKS = 500;
const MAX_TIME_MS = 8_640_000_000_000_000;

export interface LegacyTask {
  id: string;
  title: string;
  completed: boolean;
  estimatedMinutes: number;
  /** Milliseconds since the epoch. */
  createdAt: number;
  updatedAt: number;
}

export interface LegacyTimer {
  taskId: string;
  durationMs: number;
  remainingMs: number;
  endsAt: number | null;
}

export interface LegacySnapshot {
  version: 1;
  tasks: LegacyTask[];
  timer: LegacyTimer | null;
  settings: { locale: "zh-TW" | "en"; alwaysOnTop: boolean };
}

export type DesktopModelErrorCode = "invalid-data" | "unsupported-version" | "title" | "minutes";

/** A refused legacy snapshot; `code` tells which rule it broke. */
export class DesktopModelError extends Error {
  readonly code: DesktopModelErrorCode;

  constructor(code: DesktopModelErrorCode) {
    super(code);
    this.name = "DesktopModelError";
    this.code = code;
  }
}

function refuse(code: DesktopModelErrorCode): never {
  throw new DesktopModelError(code);
}

function isWhole(value: unknown, min: number, max: number): value is number {
  return Number.isInteger(value) && (value as number) >= min && (value as number) <= max;
}

function checkTask(value: unknown, ids: Set<string>): LegacyTask {
  if (!isObject(value)) refuse("invalid-data");
  const { id, title, completed, estimatedMinutes, createdAt, updatedAt } = value;
  if (typeof id !== "string" || id.length < 1 || id.length > 128 || id !== id.trim()) {
    refuse("invalid-data");
  }
  if (ids.has(id)) refuse("invalid-data");
  ids.add(id);
  if (typeof title !== "string") refuse("invalid-data");
  const trimmed = title.trim();
  if (trimmed.length < 1 || trimmed.length > 120) refuse("title");
  if (title !== trimmed || typeof completed !== "boolean") refuse("invalid-data");
  if (!isWhole(estimatedMinutes, 1, 180)) refuse("minutes");
  if (!isWhole(createdAt, 0, MAX_TIME_MS) || !isWhole(updatedAt, 0, MAX_TIME_MS)) {
    refuse("invalid-data");
  }
  if (updatedAt < createdAt) refuse("invalid-data");
  return { id, title, completed, estimatedMinutes, createdAt, updatedAt };
}

function checkTimer(value: unknown, tasks: LegacyTask[]): LegacyTimer | null {
  if (value === null || value === undefined) return null;
  if (!isObject(value)) refuse("invalid-data");
  const { taskId, durationMs, remainingMs, endsAt } = value;
  const task = tasks.find((candidate) => candidate.id === taskId);
  const valid =
    task !== undefined &&
    !task.completed &&
    isWhole(durationMs, 60_000, 10_800_000) &&
    durationMs === task.estimatedMinutes * 60_000 &&
    isWhole(remainingMs, 0, durationMs) &&
    (endsAt === null ||
      (isWhole(endsAt, 0, MAX_TIME_MS) &&
        endsAt >= remainingMs &&
        endsAt <= task.updatedAt + durationMs));
  if (!valid) refuse("invalid-data");
  return { taskId: task.id, durationMs, remainingMs, endsAt: endsAt as number | null };
}

/** The checked snapshot holding only its known members; throws `DesktopModelError`. */
export function validateLegacySnapshot(value: unknown): LegacySnapshot {
  if (!isObject(value)) refuse("invalid-data");
  if (value.version !== 1) refuse("unsupported-version");
  if (!Array.isArray(value.tasks) || value.tasks.length > MAX_LEGACY_TASKS) refuse("invalid-data");
  const ids = new Set<string>();
  const tasks = value.tasks.map((task) => checkTask(task, ids));
  const settings = value.settings;
  const settingsAreValid =
    isObject(settings) &&
    (settings.locale === "zh-TW" || settings.locale === "en") &&
    typeof settings.alwaysOnTop === "boolean";
  if (!settingsAreValid) refuse("invalid-data");
  const timer = checkTimer(value.timer, tasks);
  return {
    version: 1,
    tasks,
    timer,
    settings: {
      locale: settings.locale as LegacySnapshot["settings"]["locale"],
      alwaysOnTop: settings.alwaysOnTop as boolean,
    },
  };
}

/**
 * A new document made from a checked legacy snapshot (or the default document when there is
 * none). The legacy timer and the always-on-top setting are not carried over.
 */
export function migrateLegacyWorkspace(
  snapshot: LegacySnapshot | null | undefined,
  locale: string,
): Workspace {
  if (snapshot === null || snapshot === undefined) return createWorkspace(locale);
  if (!isObject(snapshot) || snapshot.version !== 1 || !Array.isArray(snapshot.tasks)) {
    throw new Error("invalid-legacy");
  }
  const workspace = createWorkspace(locale);
  workspace.settings.locale = snapshot.settings?.locale || locale;
  workspace.accounts.guest.tasks = snapshot.tasks.map((legacy): Task => {
    const task = createTask({
      id: legacy.id,
      title: legacy.title,
      isCompleted: legacy.completed,
      estimatedMinutes: legacy.estimatedMinutes,
      createdAt: new Date(legacy.createdAt).toISOString(),
      updatedAt: new Date(legacy.updatedAt).toISOString(),
    });
    try {
      return validateTask(task);
    } catch {
      throw new Error("invalid-legacy");
    }
  });
  return workspace;
}
