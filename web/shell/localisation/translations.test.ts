import fs from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { SUPPORTED_LOCALES } from "./locales";

const DIR = path.resolve(__dirname, "../../../locales");
const table = (code: string): unknown =>
  JSON.parse(fs.readFileSync(path.join(DIR, `${code}.json`), "utf8"));

// Every text leaf of a table by its dotted key; an array counts as one leaf, its texts joined.
function leaves(value: unknown, prefix = "", into = new Map<string, string>()) {
  if (typeof value === "string") into.set(prefix, value);
  else if (Array.isArray(value)) into.set(prefix, value.join("|"));
  else if (typeof value === "object" && value !== null)
    for (const [key, inner] of Object.entries(value))
      leaves(inner, prefix ? `${prefix}.${key}` : key, into);
  return into;
}

const placeholders = (text: string) => [...text.matchAll(/\{([^{}]+)\}/g)].map((m) => m[1]).sort();

const ENGLISH = ["en", "en-AU", "en-CA", "en-GB", "en-US"];

// Texts that are rightly the same as the English one in some languages.
const SAME_AS_ENGLISH: readonly {
  codes: "all" | readonly string[];
  keys: string[];
  reason: string;
}[] = [
  { codes: "all", keys: ["_identity"], reason: "a marker, not a text" },
  { codes: "all", keys: ["dorvo.title"], reason: "the assistant's name" },
  {
    codes: ["zh-TW", "zh-HK", "zh-MO", "zh-CN"],
    keys: ["auth.fields.email"],
    reason: "the word Chinese interfaces use for the address field",
  },
  {
    codes: ["fr-FR", "fr-CA"],
    keys: [
      "tasks.fields.note",
      "advancedRecurrence.dates",
      "couple.periodPhaseFertile",
      "couple.periodPhaseOvulation",
      "couple.periodSymptomFatigue",
    ],
    reason: "spelt the same in French",
  },
  {
    codes: ["es-ES", "es-MX"],
    keys: ["couple.periodPhaseMenstrual"],
    reason: "spelt the same in Spanish",
  },
  {
    codes: ["pt-BR", "pt-PT"],
    keys: ["couple.periodPhaseMenstrual"],
    reason: "spelt the same in Portuguese",
  },
  {
    codes: ["it"],
    keys: ["couple.periodPhaseFertile", "auth.fields.password"],
    reason: "spelt the same in Italian; Italian interfaces say Password",
  },
  {
    codes: ["nl"],
    keys: ["tasks.fields.deadline", "smartCapture.checklist", "allTodos.later"],
    reason: "the usual Dutch words",
  },
  { codes: ["tr"], keys: ["couple.periodPhaseLuteal"], reason: "the medical term in Turkish" },
  { codes: ["da"], keys: ["common.send", "common.stop"], reason: "spelt the same in Danish" },
  { codes: ["no"], keys: ["common.send"], reason: "spelt the same in Norwegian" },
  {
    codes: ["ro"],
    keys: ["tabs.calendar", "mood.kinds.idle"],
    reason: "spelt the same in Romanian",
  },
  {
    codes: ["el"],
    keys: ["auth.fields.email"],
    reason: "the word Greek interfaces use for the address field",
  },
  {
    codes: ["id"],
    keys: ["couple.periodPhaseLuteal", "auth.fields.email"],
    reason: "the words Indonesian uses",
  },
  {
    codes: ["ms"],
    keys: ["common.edit", "smartCapture.goalUnit", "couple.periodPhaseLuteal"],
    reason: "the words Malay uses",
  },
  {
    codes: ["vi"],
    keys: ["auth.fields.email"],
    reason: "the word Vietnamese interfaces use for the address field",
  },
  {
    codes: ["ca"],
    keys: ["tasks.fields.note", "advancedRecurrence.dates", "couple.periodPhaseMenstrual"],
    reason: "spelt the same in Catalan",
  },
];

const mayEqualEnglish = (code: string, key: string) =>
  SAME_AS_ENGLISH.some(
    (entry) => entry.keys.includes(key) && (entry.codes === "all" || entry.codes.includes(code)),
  );

const translated = SUPPORTED_LOCALES.filter((code) => !ENGLISH.includes(code));

describe("the translated tables", () => {
  const source = leaves(table("zh-TW"));
  const english = leaves(table("en"));

  it.each(SUPPORTED_LOCALES)("%s keeps every placeholder of the source text", (code) => {
    const texts = leaves(table(code));
    const changed = [...source]
      .filter(
        ([key, text]) => placeholders(texts.get(key) ?? "").join() !== placeholders(text).join(),
      )
      .map(([key]) => `${key}: ${texts.get(key)}`);
    expect(changed).toEqual([]);
  });

  it.each(SUPPORTED_LOCALES)("%s has seven distinct short weekday names", (code) => {
    const names = (table(code) as { calendar: { weekdayShort: unknown } }).calendar.weekdayShort;
    expect(Array.isArray(names) && names.length).toBe(7);
    const list = names as string[];
    expect(new Set(list).size).toBe(7);
    expect(list.every((name) => name.trim() !== "" && name.length <= 8)).toBe(true);
  });

  it.each(translated)("%s holds no English text", (code) => {
    const texts = leaves(table(code));
    const same = [...english]
      .filter(([key, text]) => texts.get(key) === text && !mayEqualEnglish(code, key))
      .map(([key, text]) => `${key}: ${text}`);
    expect(same).toEqual([]);
  });
});
