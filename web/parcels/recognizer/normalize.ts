import { SPELLED_DIGITS, WS } from "./vocabulary";

/** Only this many UTF-16 code units of a pasted text are read. */
export const LIMIT_TEXT = 4000;

const LETTER_OR_DIGIT = "[A-Za-z0-9Ａ-Ｚａ-ｚ０-９]";
const JOINER = "[-_－＿\\u2010\\u2011]";
const BREAK = "[ \\t\\u3000]{0,16}\\n[ \\t\\u3000]{0,16}";
const BREAK_AFTER_JOINER = new RegExp(
  `(${LETTER_OR_DIGIT}${JOINER})${BREAK}(?=${LETTER_OR_DIGIT})`,
  "g",
);
const BREAK_BEFORE_JOINER = new RegExp(
  `(${LETTER_OR_DIGIT})${BREAK}(?=${JOINER}${LETTER_OR_DIGIT})`,
  "g",
);

const PICKUP_NUMBER_LABEL = `(?:取件|取货|取貨|提货|提貨|自提)${WS}(?:码|碼|号|號)${WS}(?:是|为|為)?${WS}[:：]?${WS}`;
const SPACED_DIGITS = new RegExp(
  `(${PICKUP_NUMBER_LABEL})([0-9](?:[ \\t][0-9]){3,20})(?![0-9])`,
  "g",
);
const SPELLED = Object.keys(SPELLED_DIGITS).join("");
const SPELLED_RUN = new RegExp(`(${PICKUP_NUMBER_LABEL})([${SPELLED}]{4,10})(?![${SPELLED}])`, "g");

/** Brings a pasted text into the one form every pattern reads. */
export function normalizeParcelText(text: string): string {
  let result = text
    .slice(0, LIMIT_TEXT)
    .replace(/\r\n?|\u2028/g, "\n")
    .replace(/\u2029/g, "\n\n")
    .replace(BREAK_AFTER_JOINER, "$1")
    .replace(BREAK_BEFORE_JOINER, "$1")
    .normalize("NFKC")
    .replace(/[－—–−‐‑‒]/g, "-")
    .replace(/[\u200b-\u200d\ufeff]/g, "")
    .replace(
      SPACED_DIGITS,
      (_, label: string, digits: string) => label + digits.replace(/[ \t]/g, ""),
    )
    .replace(
      SPELLED_RUN,
      (_, label: string, digits: string) =>
        label + [...digits].map((digit) => SPELLED_DIGITS[digit]).join(""),
    );
  if (text.length >= LIMIT_TEXT) result = result.replace(/[A-Za-z0-9_\- \t]+$/, "");
  return result;
}
