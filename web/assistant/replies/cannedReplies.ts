// The assistant's fixed replies in the user's language, and the recognition of such replies
// (current or earlier wording, any reply locale) when they come back in the chat history.
import { isCanonicalFailureReply } from "../heuristics/claimDetector";
import {
  CANNED_LOCALES,
  CANNED_REPLIES,
  LEGACY_CANNED_REPLIES,
  type CannedLocale,
} from "./cannedReplyTexts";

/** (locale, dotted key, fallback) → text; the locale store's `translate` is one. */
export type TextLookup = (locale: string, key: string, fallback: string) => string | undefined;

const isSimplified = (lower: string) =>
  lower.startsWith("zh-cn") || lower.startsWith("zh-sg") || lower.startsWith("zh-hans");

/** The reply table that serves a locale code. */
export function cannedLocale(locale: string): CannedLocale {
  const lower = locale.toLowerCase();
  const exact = CANNED_LOCALES.find((key) => key.toLowerCase() === lower);
  if (exact) return exact;
  if (lower.startsWith("zh")) return isSimplified(lower) ? "zh-CN" : "zh-TW";
  const language = lower.split("-")[0];
  return CANNED_LOCALES.find((key) => key.toLowerCase().split("-")[0] === language) ?? "en";
}

function looked(
  lookup: TextLookup | undefined,
  locale: string,
  key: string,
  fallback: string,
): string {
  return lookup?.(locale, key, fallback) || fallback;
}

export function notDoneText(locale: string): string {
  return CANNED_REPLIES[cannedLocale(locale)][0];
}

export function notUnderstoodText(locale: string, lookup?: TextLookup): string {
  const fallback = CANNED_REPLIES[cannedLocale(locale)][2];
  return looked(lookup, locale, "trialFeedback.dorvoNotUnderstood", fallback);
}

export function confirmBelowText(locale: string, lookup?: TextLookup): string {
  const lower = locale.toLowerCase();
  const inline = lower.startsWith("zh")
    ? isSimplified(lower)
      ? "请在下方卡片确认。"
      : "請在下方卡片確認。"
    : "Please confirm on the card below.";
  return looked(lookup, locale, "trialFeedback.dorvoConfirmBelow", inline);
}

/** "label · count" for a whole count of at least 1; empty otherwise. */
export function unprocessedCountText(count: unknown, locale: string, lookup?: TextLookup): string {
  if (typeof count !== "number" || !Number.isSafeInteger(count) || count < 1) return "";
  const fallback = CANNED_REPLIES[cannedLocale(locale)][3];
  return `${looked(lookup, locale, "trialFeedback.dorvoUnprocessed", fallback)} · ${count}`;
}

/** The comparison form: trimmed, curly single quotes straightened, final full stops removed. */
export function cannedKey(text: string): string {
  return text
    .trim()
    .replace(/[’‘]/g, "'")
    .replace(/[。.！!]+$/, "");
}

const SHORT_VARIANTS = [
  "這次沒有成功",
  "這次沒成功",
  "這次沒改成功",
  "這次沒有做到",
  "這次沒做到",
  "這次沒有處理到",
  "這次沒處理到",
  "這次沒有做成功",
  "這次沒做成功",
  "这次没有成功",
  "这次没成功",
  "这次没改成功",
  "这次没有做到",
  "这次没做到",
  "这次没有处理到",
  "这次没处理到",
  "这次没有做成功",
  "这次没做成功",
  "It didn't work this time",
  "I couldn't do that this time",
  "No changes went through",
];

const rows = CANNED_LOCALES.map((locale) => [
  CANNED_REPLIES[locale],
  LEGACY_CANNED_REPLIES[locale],
]);

const CURRENT_FAILURE_TEXTS = new Set(
  rows.flatMap(([current]) => [cannedKey(current[0]), cannedKey(current[2])]),
);
const LEGACY_FAILURE_TEXTS = new Set([
  ...rows.flatMap(([, legacy]) => [cannedKey(legacy[0]), cannedKey(legacy[2])]),
  ...SHORT_VARIANTS.map(cannedKey),
]);
const PARTIAL_COUNT_PATTERNS = rows.flatMap(([current, legacy]) =>
  [legacy[1], current[1]].map((text) => {
    const [prefix, suffix] = text.split("{count}");
    return { prefix: prefix.trim(), suffix: suffix.trim() };
  }),
);

export function isLegacyFailureReply(text: string): boolean {
  return LEGACY_FAILURE_TEXTS.has(cannedKey(text));
}

export function isCannedFailureReply(text: string): boolean {
  const key = cannedKey(text);
  return (
    CURRENT_FAILURE_TEXTS.has(key) || LEGACY_FAILURE_TEXTS.has(key) || isCanonicalFailureReply(text)
  );
}

/** A failure reply, or a count of items left over in any locale's current or earlier wording. */
export function isCannedFailureLine(line: string): boolean {
  const trimmed = line.trim();
  if (!trimmed) return false;
  if (isCannedFailureReply(trimmed)) return true;
  return PARTIAL_COUNT_PATTERNS.some(({ prefix, suffix }) => {
    if (!trimmed.startsWith(prefix) || !trimmed.endsWith(suffix)) return false;
    if (trimmed.length < prefix.length + suffix.length) return false;
    return /^\s*\d+\s*$/.test(trimmed.slice(prefix.length, trimmed.length - suffix.length));
  });
}
