// Reads the pickup codes, station, address and brand of parcels out of pasted courier
// messages. A pure function of the text: no model, no network.
import {
  cleanCode,
  codeKey,
  hasDigit,
  isBareStationWord,
  isPhoneNumber,
  isYear,
  looksLikeDate,
} from "./codeChecks";
import { strongCodes } from "./labelledCodes";
import { COURIER, looseCodes } from "./looseCodes";
import { isStationLine, splitMessages } from "./messages";
import { normalizeParcelText } from "./normalize";
import {
  addressOf,
  addressPhrase,
  firstTag,
  labelledAddress,
  namedStation,
  sourceOf,
  stationOf,
} from "./places";
import { isShelfCode } from "./shelfCode";
import {
  CLOSE_CODE_BRACKET,
  CODE_TOKEN,
  FILE_TRANSFER_SERVICE,
  OPEN_CODE_BRACKET,
  PICKUP_LABEL,
  PICKUP_VERB_BEFORE_VERIFICATION,
  UNIT_AFTER_LOCKER_NUMBER,
  VERIFICATION_LABEL,
} from "./vocabulary";

export { codeKey } from "./codeChecks";
export { normalizeParcelText, LIMIT_TEXT } from "./normalize";

export interface ParcelGroup {
  codes: string[];
  station?: string;
  address?: string;
  source?: string;
}

/** At most this many codes share one group; more at one place start another group. */
const GROUP_LIMIT = 10;

const BARE_CODE = new RegExp(
  `^\\s*${OPEN_CODE_BRACKET}?\\s*(${CODE_TOKEN})\\s*${CLOSE_CODE_BRACKET}?\\s*$`,
);
const SPLIT_LOCKER_CODE = new RegExp(
  `(${PICKUP_LABEL})[ \\t]{0,12}[:=]?[ \\t]{0,12}\\n?[ \\t]{0,12}` +
    "([0-9]{5}\\n[0-9]{3}|[0-9]{4}\\n[0-9]{4}|[0-9]{3}\\n[0-9]{5})(?![A-Za-z0-9_-]|[ \\t]{1,12}[-_])",
  "gi",
);
const LOCKER =
  /丰巢|豐巢|蜂巢|快递柜|快遞櫃|智能柜|智能櫃|自提柜|自提櫃|速递易|速遞易|格格柜|格格櫃|智能快件箱|locker/i;
const FILE_TRANSFER = new RegExp(FILE_TRANSFER_SERVICE, "i");
const PARCEL_PLACE = /包裹|快件|驿站|驛站|自提柜|自提櫃|丰巢|豐巢/;
const PICKUP_VERB_AT_END = new RegExp(PICKUP_VERB_BEFORE_VERIFICATION);

/** A locker code written over two lines (12345 / 678) becomes one code. */
function joinSplitLockerCodes(message: string): string {
  if (!LOCKER.test(message)) return message;
  return message.replace(SPLIT_LOCKER_CODE, (whole, label: string, digits: string, at: number) => {
    const lineRest = message.slice(at + whole.length).split("\n")[0];
    return UNIT_AFTER_LOCKER_NUMBER.test(lineRest) ? whole : label + digits.replace("\n", "");
  });
}

function verificationPattern(code: string): RegExp {
  const body = [...code]
    .map((char) => (char === "-" || char === "_" ? `[ \\t]{0,4}\\${char}[ \\t]{0,4}` : char))
    .join("");
  return new RegExp(
    `${VERIFICATION_LABEL}[:为為是]?\\s{0,12}${OPEN_CODE_BRACKET}?\\s{0,12}${body}(?![A-Za-z0-9_-])`,
    "gi",
  );
}

/** A code the message gives as a verification code (and not as a pickup one). */
function isVerificationCode(message: string, code: string): boolean {
  for (const match of message.matchAll(verificationPattern(code))) {
    const before = message.slice(Math.max(0, match.index - 4), match.index);
    if (!PICKUP_VERB_AT_END.test(before)) return true;
  }
  return false;
}

function messageCodes(message: string): string[] {
  const labelled = strongCodes(message);
  let looseText = message;
  const bar = message.slice(1).search(/[丨｜|]/);
  if (labelled.length && bar >= 0) {
    const head = message.slice(0, bar + 1);
    if (strongCodes(head).length) looseText = head;
  }
  const loose = looseCodes(looseText, COURIER.test(looseText));
  let codes: string[];
  if (!labelled.length) codes = loose;
  else if (!loose.length) codes = labelled;
  else {
    codes = [...labelled];
    for (const code of loose) {
      const key = codeKey(code);
      const keys = codes.map(codeKey);
      if (keys.includes(key)) continue;
      if (/[-_]/.test(code) || !keys.some((taken) => taken.includes(key))) codes.push(code);
    }
  }
  return codes.filter((code) => !isVerificationCode(message, code));
}

function groupStation(
  message: string,
  source: string | null,
  carried: string | null,
): string | null {
  let station = stationOf(message, source);
  if (station !== null && isBareStationWord(station)) {
    const better = message
      .split("\n")
      .filter(isStationLine)
      .map((line) => stationOf(line, sourceOf(line)))
      .find((found) => found !== null && !isBareStationWord(found));
    if (better) station = better;
  }
  if (station === null && !(firstTag(message)?.index === 0 && source !== null)) station = carried;
  if (station === null || isBareStationWord(station)) {
    const phrase = addressPhrase(message);
    const hasOwnAddress =
      labelledAddress(message) !== null || (phrase !== null && !(station ?? "").includes(phrase));
    if (!hasOwnAddress) station = namedStation(message) ?? station;
  }
  return station;
}

function addCodes(
  groups: ParcelGroup[],
  codes: string[],
  place: { station: string | null; address: string | null; source: string | null },
): void {
  const matches = (group: ParcelGroup) =>
    (group.station ?? null) === place.station &&
    (group.address ?? null) === place.address &&
    (group.source ?? null) === place.source;
  for (const code of codes) {
    const same = groups.filter(matches);
    if (same.some((group) => group.codes.some((taken) => codeKey(taken) === codeKey(code))))
      continue;
    const open = same.find((group) => group.codes.length < GROUP_LIMIT);
    if (open) {
      open.codes.push(code);
      continue;
    }
    const group: ParcelGroup = { codes: [code] };
    if (place.station !== null) group.station = place.station;
    if (place.address !== null) group.address = place.address;
    if (place.source !== null) group.source = place.source;
    groups.push(group);
  }
}

function wholeTextCode(text: string): string | null {
  const trimmed = text.trim();
  if (isShelfCode(trimmed)) {
    const code = cleanCode(trimmed);
    if (code !== null && !looksLikeDate(code)) return code;
  }
  const bare = BARE_CODE.exec(text);
  if (!bare) return null;
  const code = cleanCode(bare[1]);
  if (
    code === null ||
    !hasDigit(code) ||
    isPhoneNumber(code) ||
    looksLikeDate(code) ||
    isYear(code)
  ) {
    return null;
  }
  return code;
}

/** The parcels a pasted text names, in the order their first code appears. */
export function recognizePickupCodes(input: unknown): ParcelGroup[] {
  if (typeof input !== "string") return [];
  const text = normalizeParcelText(input);
  if (!text.trim()) return [];
  const single = wholeTextCode(text);
  if (single !== null) return [{ codes: [single] }];

  const groups: ParcelGroup[] = [];
  for (const paragraph of splitMessages(text)) {
    let carried: string | null = null;
    for (const raw of paragraph) {
      const carriedHere = carried;
      carried = null;
      const message = joinSplitLockerCodes(raw);
      if (FILE_TRANSFER.test(message) && !PARCEL_PLACE.test(message)) continue;
      const codes = messageCodes(message);
      if (!codes.length) {
        if (!message.includes("\n") && message.length <= 60)
          carried = stationOf(message, sourceOf(message));
        continue;
      }
      const source = sourceOf(message);
      const station = groupStation(message, source, carriedHere);
      addCodes(groups, codes, { station, address: addressOf(message, station), source });
    }
  }
  return groups;
}

/** Whether two station or address texts may name the same place. */
export function sameParcelPlace(a: string, b: string): boolean {
  const key = (text: string) => normalizeParcelText(text).replace(/\s/g, "").toUpperCase();
  const left = key(a);
  const right = key(b);
  return (
    !left ||
    !right ||
    left.includes(right) ||
    right.includes(left) ||
    isBareStationWord(left) ||
    isBareStationWord(right)
  );
}
