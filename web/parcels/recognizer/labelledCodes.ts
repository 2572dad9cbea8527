// Codes that the message labels as pickup codes: "取件码 1234", "凭 A-12 取件", …
import {
  cleanCode,
  codeKey,
  codeShape,
  hasDigit,
  isPhoneNumber,
  isYear,
  looksLikeDate,
  plausibleDigitCode,
} from "./codeChecks";
import { isShelfCode } from "./shelfCode";
import { sourceOf, stationOf } from "./places";
import {
  BLANKS,
  CLOSE_CODE_BRACKET,
  CODE_TOKEN,
  CONTACT_CONTEXT,
  FILE_SHARING_WORD,
  LABEL_LINK,
  LOCKER_WORD,
  OPEN_CODE_BRACKET,
  PICKUP_LABEL,
  SEVERAL_PARCELS,
  UNIT_AFTER,
  USE_CODE_TRACKING,
  WS,
} from "./vocabulary";

const STOPS = "[^。；;！？!?]";
const STOPS_IN_LINE = "[^\\n。；;！？!?]";
const LOCKER_NUMBER = `(?:[0-9]{1,6}|[一二三四五六七八九十百两兩]{1,6})(?:号柜|號櫃)${WS}`;

/** The six patterns, searched one after the other; group 1 is the code token. */
const PATTERNS: readonly RegExp[] = [
  new RegExp(
    `${PICKUP_LABEL}${LABEL_LINK}(?:${LOCKER_NUMBER})?(${CODE_TOKEN})(?!${WS}(?:号柜|號櫃))`,
    "gi",
  ),
  new RegExp(
    `(?:凭|憑|请用|請用)${WS}${OPEN_CODE_BRACKET}?${WS}(${CODE_TOKEN})${WS}${CLOSE_CODE_BRACKET}?` +
      `${STOPS}{0,160}?(?:取件|取货|取貨|提货|提貨|领取|領取|取快递|取快遞` +
      `|取(?!消)${STOPS_IN_LINE}{0,20}?(?:包裹|快件|郵件|邮件)` +
      `|免费取|免費取|来取|來取|尽早取|盡早取|尽快取|儘快取|速取)`,
    "gi",
  ),
  new RegExp(`(?<![A-Za-z0-9_-])(${CODE_TOKEN})${WS}[【\\[「『(]${WS}${PICKUP_LABEL}`, "gi"),
  new RegExp(
    `^${BLANKS}(${CODE_TOKEN})${BLANKS}\\n${BLANKS}${PICKUP_LABEL}${BLANKS}[:：]?${BLANKS}$`,
    "gim",
  ),
  new RegExp(
    `(?:到店|到站)${WS}(?:输入|輸入)${WS}(${CODE_TOKEN})(?=${STOPS_IN_LINE}{0,40}?(?:取件|取货|取貨|取包裹))`,
    "gi",
  ),
  new RegExp(
    `(?:货号|貨號)${LABEL_LINK}(${CODE_TOKEN})${STOPS}{0,160}?(?:以|凭|憑)${WS}` +
      `(?:取货码|取貨碼|取件码|取件碼)${STOPS}{0,20}?(?:领取|領取|取件|取货|取貨)`,
    "gi",
  ),
];

const SEVERAL = new RegExp(SEVERAL_PARCELS);
const FILE_SHARING = new RegExp(FILE_SHARING_WORD, "i");
const LOCKER = new RegExp(LOCKER_WORD, "i");
const CONTACT_AT_END = new RegExp(`${CONTACT_CONTEXT}$`, "i");
const CODE_ONLY_LINE = new RegExp(`^${BLANKS}${CODE_TOKEN}${BLANKS}(?:\\n|$)`);
const CLOSE_BRACKET_START = new RegExp(`^${CLOSE_CODE_BRACKET}`);
const FIVE_DIGITS_NEXT = /^[ \t]{1,12}([0-9]{5})(?![A-Za-z0-9_-]|[ \t]{1,12}[-_])/;
const LIST_NEXT = new RegExp(
  `^${BLANKS}(?:、|,|，|和|及|与|與|&|\\band\\b)${WS}${OPEN_CODE_BRACKET}?${WS}(${CODE_TOKEN})`,
  "i",
);
const LIST_END = /^(?:$|[,，、。.;；]|\s{0,12}(?:、|,|，|和|及|与|與|&|\band\b))/i;
const BLANK_NEXT = new RegExp(`^[ \\t]{1,12}(${CODE_TOKEN})`);
const TAKE_CLAIM = /(?:领取|領取|免费取|免費取|来取|來取|尽早取|盡早取|尽快取|儘快取|速取)$/;
const NAMES_PARCEL = /包裹|快件|快递|快遞|郵件|邮件/;

function skipCloseBracket(text: string): string {
  return text.replace(CLOSE_BRACKET_START, "");
}

/** What every match of a message asks of the whole message, worked out once. */
interface MessageFacts {
  message: string;
  several: boolean;
  fileSharing: boolean;
  locker: boolean;
  namesParcel: boolean;
  courierParcel: boolean;
  station: () => string | null;
}

function messageFacts(message: string): MessageFacts {
  let station: string | null | undefined;
  return {
    message,
    several: SEVERAL.test(message),
    fileSharing: FILE_SHARING.test(message),
    locker: LOCKER.test(message),
    namesParcel: NAMES_PARCEL.test(message),
    courierParcel: /快递|快遞|快件|包裹/.test(message),
    station: () =>
      station === undefined ? (station = stationOf(message, sourceOf(message))) : station,
  };
}

/** Reads one match into `codes`, followed by the codes listed after it. */
function readMatch(
  pattern: number,
  match: RegExpExecArray,
  facts: MessageFacts,
  codes: string[],
): void {
  const { message, several } = facts;
  const token = match[1];
  const tokenStart = match.index + match[0].indexOf(token);
  const taken = token.replace(/[ \t]/g, "");
  let after = skipCloseBracket(message.slice(tokenStart + token.length));
  const add = (code: string): boolean => {
    const clean = cleanCode(code);
    if (clean === null) return false;
    if (!codes.some((existing) => codeKey(existing) === codeKey(clean))) codes.push(clean);
    return true;
  };

  if (pattern === 0 && /^[0-9]{3}$/.test(taken) && !several) {
    const next = FIVE_DIGITS_NEXT.exec(after);
    if (next && !UNIT_AFTER.test(after.slice(next[0].length))) {
      add(taken + next[1]);
      return;
    }
  }
  if (cleanCode(taken) === null) return;
  if (pattern === 3) {
    const before = message.slice(0, match.index);
    const nextLine = message.slice(match.index + match[0].length).replace(/^\n/, "");
    if (CONTACT_AT_END.test(before.slice(-28).trimEnd())) return;
    if (CODE_ONLY_LINE.test(nextLine)) return;
    if (facts.fileSharing) return;
    const stationFor = (text: string) => stationOf(text, sourceOf(text));
    if (!isShelfCode(taken) && !plausibleDigitCode(taken, before, stationFor)) return;
  }
  if (pattern === 5 && !facts.courierParcel) return;
  if (pattern === 0 && /^提取/.test(match[0]) && facts.fileSharing) return;
  if (pattern === 2 && match[0].includes("提取") && facts.fileSharing) return;
  if (!hasDigit(taken) && pattern !== 2) {
    const between = message.slice(match.index, tokenStart);
    if (!/[:=【[「『(“"\u4e00-\u9fff]/.test(between)) return;
  }
  if (pattern === 1) {
    if (!hasDigit(taken)) return;
    if (!/[-_]/.test(taken) && (taken.length > 10 || USE_CODE_TRACKING.test(taken))) return;
    if (TAKE_CLAIM.test(match[0]) && !facts.namesParcel && facts.station() === null) return;
  }
  add(taken);

  for (;;) {
    const listed = LIST_NEXT.exec(after);
    if (listed) {
      const next = listed[1].replace(/[ \t]/g, "");
      const rest = after.slice(listed[0].length);
      if (!hasDigit(next) && !(/^[A-Z]{4,20}$/.test(next) && LIST_END.test(rest))) return;
      if (!add(next)) return;
      after = skipCloseBracket(rest);
      continue;
    }
    const spaced = BLANK_NEXT.exec(after);
    if (!spaced) return;
    const next = spaced[1].replace(/[ \t]/g, "");
    const rest = after.slice(spaced[0].length);
    if (looksLikeDate(next) || isPhoneNumber(next) || isYear(next) || UNIT_AFTER.test(rest)) return;
    const last = codes[codes.length - 1];
    if (
      pattern === 0 &&
      /^[0-9]{5}$/.test(taken) &&
      /^[0-9]{3}$/.test(next) &&
      last === taken &&
      !several
    ) {
      codes[codes.length - 1] = taken + next;
      return;
    }
    if (taken.length < 4 || codeShape(next) !== codeShape(taken)) return;
    if (
      /^[0-9]{4}$/.test(taken) &&
      /^[0-9]{4}$/.test(next) &&
      codes.length === 1 &&
      codes[0] === taken &&
      facts.locker &&
      !several
    ) {
      codes[0] = taken + next;
      return;
    }
    if (!add(next)) return;
    after = rest;
  }
}

/** The labelled codes of one message, in the order of the patterns and then of the text. */
export function strongCodes(message: string): string[] {
  const codes: string[] = [];
  const facts = messageFacts(message);
  PATTERNS.forEach((pattern, index) => {
    for (const match of message.matchAll(pattern)) readMatch(index, match, facts, codes);
  });
  return codes;
}
