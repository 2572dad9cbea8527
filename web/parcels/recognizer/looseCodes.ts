// Codes that stand in the message without a label: shelf places, and in courier messages
// short letter-and-digit tokens.
import {
  cleanCode,
  codeKey,
  isPhoneNumber,
  isYear,
  looksLikeDate,
  plausibleDigitCode,
} from "./codeChecks";
import { sourceOf, stationOf } from "./places";
import {
  ADDRESS_UNIT_BEFORE_NUMBER,
  BLANKS,
  CONTACT_CONTEXT,
  COURIER_WORD,
  FILE_SHARING_WORD,
  LOOSE_TRACKING,
  NUMBER_LABEL,
  PICKUP_LABEL,
  UNIT_AFTER,
  WS,
} from "./vocabulary";

const LINKS =
  /(?:https?:\/\/|www\.)\S*|[A-Za-z0-9._%+-]{1,64}@[A-Za-z0-9.-]{1,255}\.[A-Za-z]{2,24}/gi;
const TOKEN_START = "(?<![A-Za-z0-9_.:/@-])";
const SHELF_LIKE = new RegExp(
  `${TOKEN_START}((?:[A-Za-z]{1,3}[0-9]{0,3}|[0-9]{1,3})(?:[ \\t]{0,4}[-_][ \\t]{0,4}[0-9]{1,6}){1,3})` +
    "(?![A-Za-z0-9_/@]|[ \\t]{1,12}[-_]|[.:][0-9])",
  "g",
);
const SHORT_TOKEN = new RegExp(
  `${TOKEN_START}([A-Za-z0-9]{4,10})(?![A-Za-z0-9_/@-]|[.:][0-9])`,
  "g",
);

const STAR_AT_END = new RegExp(`[*＊]${WS}$`);
const CONTACT_AT_END = new RegExp(`${CONTACT_CONTEXT}$`, "i");
const UNIT_BEFORE_AT_END = new RegExp(`${ADDRESS_UNIT_BEFORE_NUMBER}$`);
const NUMBER_LABEL_AT_END = new RegExp(`${NUMBER_LABEL}$`, "i");
const EXTRACTION_BEFORE = new RegExp(`(?:提取码|提取碼)[:：为為是]?${WS}$`);
const EXTRACTION_AFTER = new RegExp(`^${WS}[【\\[「『(“"]?${WS}(?:提取码|提取碼)`);
const FILE_SHARING = new RegExp(FILE_SHARING_WORD, "i");
export const COURIER = new RegExp(COURIER_WORD, "i");
const LABEL_LINE_NEXT = new RegExp(
  `^\\n${BLANKS}${PICKUP_LABEL}${BLANKS}[:：]?${BLANKS}(?:\\n|$)`,
  "i",
);

function excluded(
  text: string,
  fileSharing: boolean,
  start: number,
  end: number,
  secondPass: boolean,
): boolean {
  const before = text.slice(Math.max(0, start - 16), start);
  if (STAR_AT_END.test(before) || CONTACT_AT_END.test(before) || UNIT_BEFORE_AT_END.test(before)) {
    return true;
  }
  if (secondPass && NUMBER_LABEL_AT_END.test(before)) return true;
  return (
    fileSharing &&
    (EXTRACTION_BEFORE.test(before) || EXTRACTION_AFTER.test(text.slice(end, end + 40)))
  );
}

/** The sentence around each position: from after the last end mark before it to the next. */
function sentences(text: string): (start: number, end: number) => string {
  const marks = [...text.matchAll(/[。；;！？!?.]/g)].map((match) => match.index);
  return (start, end) => {
    const from = (marks.filter((mark) => mark < start).pop() ?? -1) + 1;
    const to = marks.find((mark) => mark >= end) ?? text.length;
    return text.slice(from, to);
  };
}

interface Found {
  code: string;
  start: number;
  end: number;
}

function shelfLikeCodes(text: string, fileSharing: boolean, courier: boolean): Found[] {
  const found: Found[] = [];
  for (const match of text.matchAll(SHELF_LIKE)) {
    const start = match.index;
    const end = start + match[0].length;
    const code = cleanCode(match[1]);
    if (code === null || isPhoneNumber(code) || looksLikeDate(code)) continue;
    if (
      excluded(text, fileSharing, start, end, false) ||
      UNIT_AFTER.test(text.slice(end, end + 16))
    ) {
      continue;
    }
    const parts = code.split(/[-_]/);
    if (parts.length >= 3 || /[A-Za-z]/.test(parts[0]) || (courier && parts[1].length >= 3)) {
      found.push({ code, start, end });
    }
  }
  return found;
}

/** The codes that stand alone in a message; `courier` says whether it speaks of parcels. */
export function looseCodes(message: string, courier: boolean): string[] {
  const text = message.replace(LINKS, " ");
  const fileSharing = FILE_SHARING.test(text);
  const first = shelfLikeCodes(text, fileSharing, courier);
  if (!courier) return first.map((found) => found.code);
  const firstKeys = first.map((found) => codeKey(found.code));
  const second: string[] = [];
  const sentenceAround = sentences(text);
  for (const match of text.matchAll(SHORT_TOKEN)) {
    const start = match.index;
    const end = start + match[0].length;
    if (first.some((found) => start < found.end && end > found.start)) continue;
    const code = cleanCode(match[1]);
    if (code === null || excluded(text, fileSharing, start, end, true)) continue;
    if (UNIT_AFTER.test(text.slice(end, end + 16))) continue;
    const key = codeKey(code);
    if (firstKeys.some((firstKey) => firstKey.includes(key))) continue;
    if (second.some((kept) => codeKey(kept) === key)) continue;
    if (!COURIER.test(sentenceAround(start, end))) continue;
    if (/^[0-9]+$/.test(code)) {
      if (code.length > 8 || isYear(code)) continue;
      if (LABEL_LINE_NEXT.test(text.slice(end))) {
        const before = text.slice(0, start);
        const stationFor = (part: string) => stationOf(part, sourceOf(part));
        if (!plausibleDigitCode(code, before, stationFor)) continue;
      }
    } else if ((code.match(/[0-9]/g)?.length ?? 0) < 2 || LOOSE_TRACKING.test(code)) {
      continue;
    }
    second.push(code);
  }
  return [...first.map((found) => found.code), ...(second.length <= 3 ? second : [])];
}
