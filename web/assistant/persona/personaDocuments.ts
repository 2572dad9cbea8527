// The persona tab's documents as the tab opens them, and the edits it makes to them.
import {
  DEFAULT_STYLE_TRAITS,
  normalizeAssistantProfile,
  normalizeAssistantThread,
  type AssistantPersona,
  type AssistantProfile,
  type AssistantThread,
} from "../../cloud/documents/assistantDocuments";
import { DEFAULT_OUTFIT, type Outfit } from "./outfit";

export const PROFILE_KEY = "assistant:v3:persona_and_memory";
export const THREAD_KEY = "assistant:v3:thread_recent";
const MAX_PINNED_RULES = 20;

export function openProfile(stored: unknown, now: Date): AssistantProfile {
  const updatedAt = now.toISOString();
  return (
    normalizeAssistantProfile(stored) ?? {
      version: 3,
      persona: {
        autonomyMode: "suggest",
        styleTraits: { ...DEFAULT_STYLE_TRAITS },
        pinnedRules: [],
        updatedAt,
      },
      memories: [],
      updatedAt,
    }
  );
}

export function openThread(stored: unknown, now: Date): AssistantThread {
  return (
    normalizeAssistantThread(stored, now) ?? {
      version: 3,
      messages: [],
      updatedAt: now.toISOString(),
    }
  );
}

/** The stored outfit as it is (the menus check it when they change it). */
export function openOutfit(stored: unknown): unknown {
  return stored ?? { ...DEFAULT_OUTFIT };
}

/** The skin the outfit shows: its own when it has a text skin, else the default one. */
export function outfitSkin(outfit: unknown): string {
  const skin = (outfit as Partial<Outfit> | null)?.skin;
  return typeof skin === "string" && skin ? skin : DEFAULT_OUTFIT.skin;
}

/** The profile with the persona changed, stamped with the time of the change. */
export function editPersona(
  profile: AssistantProfile,
  change: Partial<AssistantPersona>,
  now: Date,
): AssistantProfile {
  const updatedAt = now.toISOString();
  return { ...profile, persona: { ...profile.persona, ...change, updatedAt }, updatedAt };
}

/** The rules with the trimmed text appended; a blank text or a twenty-first rule is not kept. */
export function withRule(rules: readonly string[], text: string): string[] {
  const rule = text.trim();
  return rule ? [...rules, rule].slice(0, MAX_PINNED_RULES) : [...rules];
}

export function withoutRule(rules: readonly string[], index: number): string[] {
  return rules.filter((_, at) => at !== index);
}

/** An empty thread whose clearing removes every message up to now on every device. */
export function clearedThread(now: Date): AssistantThread {
  const instant = now.toISOString();
  return { version: 3, messages: [], clearedAt: instant, updatedAt: instant };
}
