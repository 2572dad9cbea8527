// Parcel history documents: one per archived or picked-up parcel, and one per retired task.
import { isPlainObject } from "./documentEquality";

export interface ParcelHistoryEntry {
  taskId: string;
  createdAt: string;
  date: string;
  count: number;
  shared: false;
  archived: boolean;
}

export type ParcelHistoryDocument =
  { kind: "entry"; entry: ParcelHistoryEntry } | { kind: "retired"; taskId: string; at: string };

export type ParcelHistoryKey =
  { kind: "entry"; taskId: string; createdAt: string } | { kind: "retired"; taskId: string };

const invalidIdentity = () => new Error("Invalid parcel history identity");
const invalidDocument = () => new Error("Invalid parcel history document");

export function parcelHistoryKey(entry: { taskId: string; createdAt: string }): string {
  return `entry:${JSON.stringify([entry.taskId, entry.createdAt])}`;
}

export function parseParcelHistoryKey(key: string): ParcelHistoryKey {
  if (key.startsWith("entry:")) {
    let identity: unknown;
    try {
      identity = JSON.parse(key.slice("entry:".length));
    } catch {
      throw invalidIdentity();
    }
    if (
      !Array.isArray(identity) ||
      identity.length !== 2 ||
      !identity.every((part) => typeof part === "string") ||
      `entry:${JSON.stringify(identity)}` !== key
    ) {
      throw invalidIdentity();
    }
    return { kind: "entry", taskId: identity[0], createdAt: identity[1] };
  }
  if (key.startsWith("retired:")) {
    const taskId = key.slice("retired:".length);
    if (!taskId.trim() || taskId.length > 1024) throw invalidIdentity();
    return { kind: "retired", taskId };
  }
  throw invalidIdentity();
}

const isDay = (value: unknown) => typeof value === "string" && /^\d{4}-\d{2}-\d{2}$/.test(value);

/** The canonical form of a parcel history document under its key, null for null. */
export function validateParcelHistoryDocument(
  key: string,
  value: unknown,
): ParcelHistoryDocument | null {
  if (value === null) return null;
  const identity = parseParcelHistoryKey(key);
  if (!isPlainObject(value) || value.kind !== identity.kind) throw invalidDocument();
  if (identity.kind === "retired") {
    if (
      value.taskId !== identity.taskId ||
      typeof value.at !== "string" ||
      !Number.isFinite(Date.parse(value.at))
    ) {
      throw invalidDocument();
    }
    return { kind: "retired", taskId: identity.taskId, at: value.at };
  }
  const entry = value.entry;
  if (
    !isPlainObject(entry) ||
    entry.taskId !== identity.taskId ||
    entry.createdAt !== identity.createdAt ||
    !isDay(entry.date) ||
    !Number.isSafeInteger(entry.count) ||
    (entry.count as number) < 0 ||
    (entry.count as number) > 10 ||
    entry.shared !== false ||
    typeof entry.archived !== "boolean"
  ) {
    throw invalidDocument();
  }
  return {
    kind: "entry",
    entry: {
      taskId: identity.taskId,
      createdAt: identity.createdAt,
      date: entry.date as string,
      count: entry.count as number,
      shared: false,
      archived: entry.archived,
    },
  };
}
