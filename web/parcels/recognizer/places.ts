// Where a parcel waits: the courier or store brand, the pickup station and the address.
import { isBareStationWord } from "./codeChecks";
import {
  ADDRESS_LABEL,
  ADDRESS_TAIL_WORD,
  ADDRESS_UNIT,
  ARRIVAL_WORD,
  ARRIVED_AT_WORD,
  BRACKETED_TAG,
  CJK,
  CLICK_WORD,
  COMMON_PLACES,
  COURIER_COMPANY_LABEL,
  DATE_GUARD,
  PICKUP_LABEL,
  PLAIN_STORE_NAMES,
  SHELF_WORD,
  STATION_LABEL,
  STATION_WORD,
  STORE_BRAND,
  STORE_LABEL,
} from "./vocabulary";

export interface Tag {
  index: number;
  length: number;
  inner: string;
}

const TAG = new RegExp(BRACKETED_TAG, "i");

export function firstTag(text: string): Tag | null {
  const match = TAG.exec(text);
  return match ? { index: match.index, length: match[0].length, inner: match[1] } : null;
}

/** One blank for every run of white space, no leading 的 在 到 至, at most `max` long. */
export function cleanPhrase(text: string, max: number): string | null {
  const cleaned = text
    .replace(/\s+/g, " ")
    .trim()
    .replace(/^[的在到至]+/, "")
    .trim();
  return cleaned ? cleaned.slice(0, max) : null;
}

const COMPANY_VALUE = new RegExp(`${COURIER_COMPANY_LABEL}\\s{0,8}([^\\n，。,；;！!]{2,16})`);
const STARTS_WITH_LABEL = new RegExp(`^${PICKUP_LABEL}(?:$|\\s|[:=\\-]|[A-Za-z0-9])`, "i");

/** The courier or store brand a message names: its first bracketed tag, or a company label. */
export function sourceOf(text: string): string | null {
  const tag = firstTag(text);
  const value = tag ? tag.inner.trim() : (COMPANY_VALUE.exec(text)?.[1].trim() ?? "");
  if (!value || STARTS_WITH_LABEL.test(value)) return null;
  return cleanPhrase(value, 16);
}

const STORE_LABELLED = new RegExp(`${STORE_LABEL}([^\\n，。,；;！!]{2,40})`);
const STORE_BRANDED = new RegExp(
  `(?<![A-Za-z0-9])${STORE_BRAND}[ \\t·-]{0,8}[${CJK}A-Za-z0-9]{1,16}(?:門市|门市|店)`,
  "gi",
);
const STORE_SOURCE = new RegExp(`^(?:${STORE_BRAND}|蝦皮|虾皮)`, "i");
const STORE_ARRIVAL = new RegExp(
  `${ARRIVAL_WORD}${DATE_GUARD}\\s{0,12}([${CJK}A-Za-z0-9]{1,16}(?:門市|门市|店))`,
  "gi",
);

function isPlainStoreName(name: string): boolean {
  return PLAIN_STORE_NAMES.has(name.replace(/\s/g, "").toUpperCase());
}

function storeStation(text: string, source: string | null): string | null {
  const labelled = STORE_LABELLED.exec(text);
  if (labelled) {
    const value = cleanPhrase(labelled[1], 60);
    if (value && !["門市", "门市", "店"].includes(value)) return value;
  }
  for (const match of text.matchAll(STORE_BRANDED)) {
    const value = cleanPhrase(match[0], 60);
    if (value && !isPlainStoreName(value)) return value;
  }
  if (source && STORE_SOURCE.test(source)) {
    for (const match of text.matchAll(STORE_ARRIVAL)) {
      const value = cleanPhrase(match[1], 60);
      if (value && !isPlainStoreName(value)) return value;
    }
  }
  return null;
}

const PLACE_CHAR = "[^，。,；;：:\\n【】「」()]";
const PARENTHESISED = "\\([^()\\n]{1,40}\\)";
const ARRIVAL_STATION = new RegExp(
  `${ARRIVAL_WORD}${DATE_GUARD}\\s{0,12}[【「]?` +
    `(${PLACE_CHAR}{0,60}?${PARENTHESISED}${PLACE_CHAR}{0,20}?${STATION_WORD}` +
    `|${PLACE_CHAR}{0,60}?${STATION_WORD}(?:${PARENTHESISED})?)`,
  "i",
);
const NAME_CHAR = `[${CJK}A-Za-z0-9#·-]`;
export const PLAIN_STATION_PHRASE =
  `${NAME_CHAR}{0,24}${PARENTHESISED}${NAME_CHAR}{0,20}${STATION_WORD}` +
  `|${NAME_CHAR}{0,24}${STATION_WORD}(?:${PARENTHESISED})?`;
const PLAIN_STATION = new RegExp(PLAIN_STATION_PHRASE, "i");
const LEADING_PARCEL = /^[\s\S]*?(?:包裹|快件|订单|訂單)(?:已|将|將)?(?:到达|到達|到|在)?/;

/** The pickup station or store a message names, or null. */
export function stationOf(text: string, source: string | null): string | null {
  const tag = firstTag(text);
  let body = text;
  if (tag && !/[到至在于於往]\s*$/.test(text.slice(0, tag.index))) {
    body = `${text.slice(0, tag.index)} ${text.slice(tag.index + tag.length)}`;
  }
  const store = storeStation(body, source);
  if (store) return store;
  const arrival = ARRIVAL_STATION.exec(body)?.[1];
  let phrase = arrival ?? PLAIN_STATION.exec(body)?.[0];
  if (phrase === undefined && tag && !hasAddress(text)) phrase = PLAIN_STATION.exec(tag.inner)?.[0];
  if (phrase === undefined) return null;
  const station = cleanPhrase(phrase.replace(LEADING_PARCEL, ""), 60);
  if (station && arrival === undefined && station === source && hasAddress(text)) return null;
  return station;
}

const STARTS_WITH_CLICK = new RegExp(`^${CLICK_WORD}`);

/** Whether a phrase names a real place rather than a shelf, a link or a generic word. */
export function isGoodStationName(name: string | null, strict: boolean): name is string {
  if (!name || isBareStationWord(name) || COMMON_PLACES.has(name)) return false;
  if (/包裹|快件|取件码|取件碼|[0-9]{5}|https?:\/\/|www\./i.test(name)) return false;
  if (/快递|快遞/.test(name)) {
    const courierCentre =
      /(?:快递|快遞)(?:服務|服务)(?:中心|站|點|点)$/.test(name) && !STARTS_WITH_CLICK.test(name);
    if (!(strict && courierCentre)) return false;
  }
  return !/(?:架|货位|貨位|库位|庫位|格口|[0-9一二三四五六七八九十][号號]?[柜櫃格])$/.test(name);
}

const LABELLED_STATION = new RegExp(`${STATION_LABEL}\\s{0,8}([^。；;，\\n！!]{2,40})`);
const ARRIVED_AT_PLACE = new RegExp(
  `${ARRIVED_AT_WORD}了?\\s{0,12}[【「]?([^，。,；;：:\\n【】「」！!]{2,40}?)[】」]?` +
    `(?=[，。,；;！!\\n]|请|請|凭|憑|取件|领取|領取|取货|取貨|$)`,
);

/** A station named by a label, or after "has arrived at", when the message names no better one. */
export function namedStation(text: string): string | null {
  const labelled = cleanPhrase(LABELLED_STATION.exec(text)?.[1] ?? "", 60);
  if (isGoodStationName(labelled, true)) return labelled;
  const arrived = cleanPhrase(ARRIVED_AT_PLACE.exec(text)?.[1] ?? "", 60);
  return isGoodStationName(arrived, false) ? arrived : null;
}

const LABELLED_ADDRESS = new RegExp(`${ADDRESS_LABEL}\\s{0,12}([^。；;\\n]{2,160})`);
const ADDRESS_TAIL = new RegExp(`[，,](?=\\s{0,12}${ADDRESS_TAIL_WORD})`);
const PLACE_LETTER = `(?:(?![到至在于於往])[${CJK}A-Za-z·])`;
const PLACE_DETAIL = `(?:(?![到至在于於往])[${CJK}A-Za-z0-9· -])`;
const HOUSE_NUMBER = "[0-9]{1,5}(?:-[0-9]{1,4})?";
const NOT_SHELF = `(?!\\s{0,4}${SHELF_WORD})`;
const ADDRESS_PHRASE = new RegExp(
  `(?:^|(?<=[\\n(])|${ARRIVAL_WORD}\\s{0,12}[【「]?)` +
    `((?![A-Za-z]{1,2}[区區])${PLACE_LETTER}{0,30}?${ADDRESS_UNIT}${PLACE_DETAIL}{0,20}?` +
    `${HOUSE_NUMBER}\\s{0,4}[号號]${NOT_SHELF}` +
    `(?:${HOUSE_NUMBER}\\s{0,4}(?:[号號]${NOT_SHELF}|栋|棟|幢|楼|樓|层|層|室|单元|單元|座|门|門|户|戶)|楼|樓|栋|棟|幢){0,8}` +
    `(?:${PARENTHESISED})?)`,
);

export function labelledAddress(text: string): string | null {
  const value = LABELLED_ADDRESS.exec(text)?.[1];
  if (value === undefined) return null;
  const tail = ADDRESS_TAIL.exec(value);
  return cleanPhrase(tail ? value.slice(0, tail.index) : value, 80);
}

export function addressPhrase(text: string): string | null {
  const value = ADDRESS_PHRASE.exec(text)?.[1];
  return value === undefined ? null : cleanPhrase(value, 80);
}

function hasAddress(text: string): boolean {
  return labelledAddress(text) !== null || addressPhrase(text) !== null;
}

/** The pickup address a message gives, unless it only repeats the station. */
export function addressOf(text: string, station: string | null): string | null {
  const labelled = labelledAddress(text);
  if (labelled) return labelled;
  const phrase = addressPhrase(text);
  return phrase && !(station && station.includes(phrase)) ? phrase : null;
}
