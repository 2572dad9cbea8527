import { describe, expect, it } from "vitest";
import {
  mergeAssistantThreads,
  normalizeAssistantThread,
} from "../../cloud/documents/assistantDocuments";
import { clearedThread, openOutfit, openProfile, openThread, withRule } from "./personaDocuments";

const NOW = new Date("2026-12-17T09:00:00.000Z");
const TWENTY = Array.from({ length: 20 }, (_, index) => `rule ${index + 1}`);

describe("opening the tab", () => {
  it("makes a fresh profile and thread when nothing readable is stored", () => {
    expect(openProfile(undefined, NOW)).toEqual({
      version: 3,
      persona: {
        autonomyMode: "suggest",
        styleTraits: { directness: 55, warmth: 70, brevity: 65, humor: 40, proactivity: 55 },
        pinnedRules: [],
        updatedAt: NOW.toISOString(),
      },
      memories: [],
      updatedAt: NOW.toISOString(),
    });
    expect(openThread("broken", NOW)).toEqual({
      version: 3,
      messages: [],
      updatedAt: NOW.toISOString(),
    });
  });

  it("reads stored traits into whole numbers from 0 to 100", () => {
    const stored = { persona: { styleTraits: { directness: 120, warmth: 12.6, humor: "loud" } } };
    expect(openProfile(stored, NOW).persona.styleTraits).toEqual({
      directness: 100,
      warmth: 13,
      brevity: 65,
      humor: 40,
      proactivity: 55,
    });
  });

  it("keeps a stored outfit as it is and copies the default otherwise", () => {
    const odd = { skin: "soda", accessories: Array(9).fill("a") };
    expect(openOutfit(odd)).toBe(odd);
    expect(openOutfit(undefined)).toEqual({ skin: "default", accessory: null });
  });
});

describe("withRule", () => {
  it.each([
    ["appends the trimmed text", ["a"], "  b  ", ["a", "b"]],
    ["keeps the list for a blank text", ["a"], "   ", ["a"]],
    ["keeps twenty rules without a twenty-first", TWENTY, "one more", TWENTY],
  ])("%s", (_, rules, text, expected) => {
    expect(withRule(rules, text)).toEqual(expected);
  });
});

describe("clearing the synced thread", () => {
  it("also removes messages up to the clearing that arrive later from another device", () => {
    const cleared = clearedThread(NOW);
    expect(cleared).toEqual({
      version: 3,
      messages: [],
      clearedAt: NOW.toISOString(),
      updatedAt: NOW.toISOString(),
    });
    const late = normalizeAssistantThread({
      version: 3,
      messages: [
        { id: "old", role: "user", content: "hi", createdAt: "2026-12-17T08:59:00.000Z" },
        { id: "new", role: "assistant", content: "yo", createdAt: "2026-12-17T09:00:01.000Z" },
      ],
      updatedAt: "2026-12-17T09:00:02.000Z",
    })!;
    const merged = mergeAssistantThreads(cleared, late);
    expect(merged.messages.map((message) => message.id)).toEqual(["new"]);
    expect(merged.clearedAt).toBe(NOW.toISOString());
  });
});
