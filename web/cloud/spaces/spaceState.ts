// The group and couple states as the backend answers them, read leniently: a value that is
// not an object counts as an empty one, a value that is not a list as an empty list, and of
// two alternative field names the first that is present wins.
import { asObject, type JsonRecord } from "../cloudHelpers";

export interface SpaceEntry {
  id: string;
  title: string;
  done: boolean;
}

export interface DatedEntry {
  id: string;
  title: string;
  date: string;
}

export interface GroupSpace {
  id: string;
  name?: string;
  emoji?: string;
  memberIds: string[];
  items: SpaceEntry[];
  chores: { id: string; title: string }[];
  countdowns: DatedEntry[];
  inviteCode?: string;
}

export interface GroupState {
  spaces: GroupSpace[];
}

export interface PartnerPeriod {
  enabled: boolean;
  since?: string;
  next?: string;
  phase?: string;
}

export interface CoupleState {
  space?: { id?: string; paired: boolean; inviteCode?: string };
  partner?: { displayName?: string };
  partnerPeriod?: PartnerPeriod;
  items: SpaceEntry[];
  anniversaries: DatedEntry[];
}

function field(record: JsonRecord, name: string, alternative?: string): unknown {
  if (record[name] !== undefined || alternative === undefined) return record[name];
  return record[alternative];
}

function list(value: unknown): JsonRecord[] {
  return Array.isArray(value) ? value.map(asObject) : [];
}

function text(value: unknown): string | undefined {
  return typeof value === "string" ? value : undefined;
}

function idOf(value: unknown): string {
  return value === undefined || value === null ? "" : String(value);
}

function entries(record: JsonRecord): SpaceEntry[] {
  return list(field(record, "items", "list_items")).map((item) => ({
    id: idOf(item.id),
    title: text(field(item, "title", "text")) ?? "",
    done: item.done === true,
  }));
}

function dated(value: unknown, alternative?: string): DatedEntry[] {
  return list(value).map((item) => ({
    id: idOf(item.id),
    title: text(item.title) ?? "",
    date: text(field(item, "date", alternative)) ?? "",
  }));
}

export function readGroupState(value: unknown): GroupState {
  return {
    spaces: list(asObject(value).spaces).map((space) => ({
      id: idOf(space.id),
      name: text(space.name),
      emoji: text(space.emoji),
      memberIds: list(space.members)
        .map((member) => text(field(member, "userId", "user_id")))
        .filter((id): id is string => id !== undefined),
      items: entries(space),
      chores: list(field(space, "chores", "duties")).map((chore) => ({
        id: idOf(chore.id),
        title: text(chore.title) ?? "",
      })),
      countdowns: dated(space.countdowns, "target_date"),
      inviteCode: text(field(space, "inviteCode", "invite_code")),
    })),
  };
}

export function readCoupleState(value: unknown): CoupleState {
  const record = asObject(value);
  const state: CoupleState = {
    items: entries(record),
    anniversaries: dated(record.anniversaries),
  };
  if (record.space !== undefined) {
    const space = asObject(record.space);
    state.space = {
      id: space.id === undefined || space.id === null ? undefined : String(space.id),
      paired: space.paired === true,
      inviteCode: text(field(space, "inviteCode", "invite_code")),
    };
  }
  if (record.partner !== undefined && record.partner !== null) {
    state.partner = {
      displayName: text(field(asObject(record.partner), "displayName", "display_name")),
    };
  }
  const period = field(record, "partnerPeriod", "partner_period");
  if (period !== undefined && period !== null) {
    const cycle = asObject(period);
    state.partnerPeriod = {
      enabled: cycle.enabled === true,
      since: text(cycle.since),
      next: text(field(cycle, "next", "next_start_date")),
      phase: text(cycle.phase),
    };
  }
  return state;
}

/** Paired: the space exists and a partner is named or the space says so. */
export function isPaired(state: CoupleState): boolean {
  return state.space?.id !== undefined && (state.partner !== undefined || state.space.paired);
}

/** A typed invite code as it is sent: trimmed, upper-cased, only A-Z, 0-9 and "-", at most 16. */
export function normaliseSpaceCode(typed: string): string {
  return typed
    .trim()
    .toUpperCase()
    .replace(/[^A-Z0-9-]/g, "")
    .slice(0, 16);
}
