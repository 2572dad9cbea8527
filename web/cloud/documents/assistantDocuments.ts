// The assistant's account documents: the persona with its memories, the recent thread, and the
// long-term memory preference, with their normal forms and merges.
import { isPlainObject } from "./documentEquality";

const EPOCH = "1970-01-01T00:00:00.000Z";
const MAX_THREAD_MESSAGES = 120;
const MAX_PINNED_RULES = 20;

export const STYLE_TRAITS = ["directness", "warmth", "brevity", "humor", "proactivity"] as const;
export type StyleTraits = Record<(typeof STYLE_TRAITS)[number], number>;
export const DEFAULT_STYLE_TRAITS: Readonly<StyleTraits> = Object.freeze({
  directness: 55,
  warmth: 70,
  brevity: 65,
  humor: 40,
  proactivity: 55,
});

export interface AssistantMemory {
  id: string;
  content: string;
  category?: string;
  pinned?: boolean;
  createdAt: string;
  updatedAt: string;
  deletedAt?: string;
}

export interface AssistantPersona {
  callName?: string;
  userTitle?: string;
  autonomyMode: "auto_safe" | "hands_off" | "suggest";
  styleTraits: StyleTraits;
  pinnedRules: string[];
  avatarKind?: "preset" | "photo";
  avatarPresetId?: string;
  avatarPhotoId?: string;
  updatedAt: string;
}

export interface AssistantProfile {
  version: 3;
  persona: AssistantPersona;
  memories: AssistantMemory[];
  updatedAt: string;
}

export interface AssistantThreadMessage {
  id: string;
  role: "user" | "assistant" | "system";
  content: string;
  createdAt: string;
}

export interface AssistantThread {
  version: 3;
  messages: AssistantThreadMessage[];
  clearedAt?: string;
  updatedAt: string;
}

const text = (value: unknown): string | undefined =>
  typeof value === "string" ? value : undefined;
const nonEmpty = (value: unknown): string | undefined =>
  typeof value === "string" && value !== "" ? value : undefined;
const trimmed = (value: unknown): string | undefined => {
  const result = typeof value === "string" ? value.trim() : "";
  return result ? result : undefined;
};
const timeMs = (value: unknown): number => {
  const ms = typeof value === "string" ? Date.parse(value) : NaN;
  return Number.isFinite(ms) ? ms : 0;
};

export function normalizeStyleTraits(value: unknown): StyleTraits {
  const input = isPlainObject(value) ? value : {};
  const traits = { ...DEFAULT_STYLE_TRAITS };
  for (const trait of STYLE_TRAITS) {
    const given = input[trait];
    if (typeof given === "number" && Number.isFinite(given)) {
      traits[trait] = Math.min(100, Math.max(0, Math.round(given)));
    }
  }
  return traits;
}

function normalizePersona(value: unknown, documentUpdatedAt: string | undefined): AssistantPersona {
  const input = isPlainObject(value) ? value : {};
  const persona: AssistantPersona = {
    autonomyMode:
      input.autonomyMode === "auto_safe" || input.autonomyMode === "hands_off"
        ? input.autonomyMode
        : "suggest",
    styleTraits: normalizeStyleTraits(input.styleTraits),
    pinnedRules: (Array.isArray(input.pinnedRules) ? input.pinnedRules : [])
      .map(trimmed)
      .filter((rule): rule is string => rule !== undefined)
      .slice(0, MAX_PINNED_RULES),
    updatedAt: nonEmpty(input.updatedAt) ?? documentUpdatedAt ?? EPOCH,
  };
  const callName = trimmed(input.callName);
  const userTitle = trimmed(input.userTitle);
  if (callName) persona.callName = callName;
  if (userTitle) persona.userTitle = userTitle;
  if (input.avatarKind === "preset" || input.avatarKind === "photo")
    persona.avatarKind = input.avatarKind;
  const preset = trimmed(input.avatarPresetId);
  const photo = trimmed(input.avatarPhotoId);
  if (preset) persona.avatarPresetId = preset;
  if (photo) persona.avatarPhotoId = photo;
  return persona;
}

function normalizeMemories(value: unknown): AssistantMemory[] {
  const seen = new Set<string>();
  const memories: AssistantMemory[] = [];
  for (const item of Array.isArray(value) ? value : []) {
    if (!isPlainObject(item)) continue;
    const id = trimmed(item.id);
    const content = typeof item.content === "string" ? item.content.trim() : "";
    const deletedAt = nonEmpty(item.deletedAt);
    if (!id || seen.has(id) || (!content && !deletedAt)) continue;
    seen.add(id);
    const createdAt = nonEmpty(item.createdAt) ?? EPOCH;
    const memory: AssistantMemory = {
      id,
      content,
      createdAt,
      updatedAt: nonEmpty(item.updatedAt) ?? createdAt,
    };
    if (typeof item.category === "string") memory.category = item.category;
    if (typeof item.pinned === "boolean") memory.pinned = item.pinned;
    if (deletedAt) memory.deletedAt = deletedAt;
    memories.push(memory);
  }
  return memories;
}

/** The persona-and-memory document in its normal form, or null when it is not an object. */
export function normalizeAssistantProfile(value: unknown): AssistantProfile | null {
  if (!isPlainObject(value)) return null;
  const documentUpdatedAt = nonEmpty(value.updatedAt);
  const persona = normalizePersona(value.persona, documentUpdatedAt);
  return {
    version: 3,
    persona,
    memories: normalizeMemories(value.memories),
    updatedAt: documentUpdatedAt ?? persona.updatedAt,
  };
}

/** The recent-thread document in its normal form, or null when it is not an object. */
export function normalizeAssistantThread(
  value: unknown,
  now: Date = new Date(),
): AssistantThread | null {
  if (!isPlainObject(value)) return null;
  const clearedAt = nonEmpty(value.clearedAt);
  const seen = new Set<string>();
  let messages: AssistantThreadMessage[] = [];
  for (const item of Array.isArray(value.messages) ? value.messages : []) {
    if (!isPlainObject(item)) continue;
    const id = trimmed(item.id);
    const role = item.role;
    if (!id || seen.has(id) || (role !== "user" && role !== "assistant" && role !== "system"))
      continue;
    seen.add(id);
    messages.push({
      id,
      role,
      content: text(item.content) ?? "",
      createdAt: nonEmpty(item.createdAt) ?? EPOCH,
    });
  }
  if (clearedAt)
    messages = messages.filter((message) => timeMs(message.createdAt) > timeMs(clearedAt));
  const thread: AssistantThread = {
    version: 3,
    messages: messages.slice(-MAX_THREAD_MESSAGES),
    updatedAt: nonEmpty(value.updatedAt) ?? now.toISOString(),
  };
  if (clearedAt) thread.clearedAt = clearedAt;
  return thread;
}

/** Local profile `a` and remote profile `b`; ties go to `b`. */
export function mergeAssistantProfiles(a: AssistantProfile, b: AssistantProfile): AssistantProfile {
  const persona =
    timeMs(b.persona.updatedAt) >= timeMs(a.persona.updatedAt) ? b.persona : a.persona;
  const byId = new Map<string, AssistantMemory>();
  for (const memory of [...a.memories, ...b.memories]) {
    const known = byId.get(memory.id);
    if (!known || timeMs(memory.updatedAt) >= timeMs(known.updatedAt)) byId.set(memory.id, memory);
  }
  const memories = [...byId.values()].sort((x, y) => timeMs(y.updatedAt) - timeMs(x.updatedAt));
  return {
    version: 3,
    persona,
    memories,
    updatedAt: timeMs(b.updatedAt) >= timeMs(a.updatedAt) ? b.updatedAt : a.updatedAt,
  };
}

export function mergeAssistantThreads(a: AssistantThread, b: AssistantThread): AssistantThread {
  const cutOff = Math.max(timeMs(a.clearedAt), timeMs(b.clearedAt));
  const seen = new Set<string>();
  const messages = [...a.messages, ...b.messages]
    .filter(
      (message) =>
        !seen.has(message.id) && seen.add(message.id) && timeMs(message.createdAt) > cutOff,
    )
    .sort((x, y) => timeMs(x.createdAt) - timeMs(y.createdAt))
    .slice(-MAX_THREAD_MESSAGES);
  const thread: AssistantThread = {
    version: 3,
    messages,
    updatedAt: timeMs(b.updatedAt) >= timeMs(a.updatedAt) ? b.updatedAt : a.updatedAt,
  };
  if (cutOff > 0) thread.clearedAt = new Date(cutOff).toISOString();
  return thread;
}
