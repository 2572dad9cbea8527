// Splits a pasted text into the messages it holds: paragraphs, then pieces that start at a
// sender's tag, then messages within a piece.
import { isBareStationWord } from "./codeChecks";
import { strongCodes } from "./labelledCodes";
import { addressOf, firstTag, PLAIN_STATION_PHRASE, sourceOf, stationOf } from "./places";
import { BRACKETED_TAG, MESSAGE_START, PICKUP_LABEL } from "./vocabulary";

const TAGS = new RegExp(BRACKETED_TAG, "gi");
const LABEL_TAG = new RegExp(
  `^[【\\[〖]\\s{0,8}${PICKUP_LABEL}(?:\\s|[:=\\-A-Za-z0-9]|[】\\]〗])`,
  "i",
);
const MESSAGE_STARTS = new RegExp(MESSAGE_START, "g");
const STARTS_WITH_LABEL = new RegExp(`^\\s{0,12}${PICKUP_LABEL}`, "i");
const STATION_LINE = new RegExp(
  `^[【\\[]?\\s{0,4}(?:${PLAIN_STATION_PHRASE})\\s{0,4}[】\\]]?$`,
  "i",
);

function pieces(paragraph: string): string[] {
  const cuts = new Map<number, number>();
  for (const match of paragraph.matchAll(TAGS)) {
    if (match.index > 0 && !LABEL_TAG.test(paragraph.slice(match.index))) cuts.set(match.index, 0);
  }
  for (const match of paragraph.matchAll(MESSAGE_STARTS)) cuts.set(match.index, 1);
  const result: string[] = [];
  let from = 0;
  for (const [at, dropped] of [...cuts].sort((a, b) => a[0] - b[0])) {
    if (at < from) continue;
    result.push(paragraph.slice(from, at));
    from = at + dropped;
  }
  result.push(paragraph.slice(from));
  return result.filter((piece) => piece.trim() !== "");
}

export function isStationLine(line: string): boolean {
  const trimmed = line.trim();
  return trimmed.length <= 60 && STATION_LINE.test(trimmed) && strongCodes(trimmed).length === 0;
}

function stationWithSource(text: string): string | null {
  return stationOf(text, sourceOf(text));
}

function beginsWithTag(text: string): boolean {
  return firstTag(text.trimStart())?.index === 0;
}

/** Whether line `index` starts a new message after the lines of the message `current`. */
function startsMessage(
  currentLines: string[],
  lines: string[],
  index: number,
  carried: string | null,
): boolean {
  const line = lines[index];
  const labelLine =
    STARTS_WITH_LABEL.test(line) &&
    (stationWithSource(line) !== null || addressOf(line, null) !== null);
  const stationLine = !labelLine && isStationLine(line);
  if (!labelLine && !stationLine) return false;
  const current = currentLines.join("\n");
  if (!current.trim() || strongCodes(current).length === 0) return false;
  if (labelLine) return true;
  const station = stationWithSource(current) ?? (beginsWithTag(current) ? null : carried);
  if (station === null) return false;
  if (!isBareStationWord(station)) return true;
  const following: string[] = [];
  for (const next of lines.slice(index + 1)) {
    if (isStationLine(next)) break;
    following.push(next);
  }
  return strongCodes(following.join("\n")).length > 0;
}

function isCarrier(message: string): boolean {
  return !message.includes("\n") && message.length <= 60 && strongCodes(message).length === 0;
}

/** The messages of a text, by paragraph; paragraphs without messages are left out. */
export function splitMessages(text: string): string[][] {
  const paragraphs: string[][] = [];
  for (const paragraph of text.split(/\n\s*\n/)) {
    const messages: string[] = [];
    for (const piece of pieces(paragraph)) {
      const last = messages[messages.length - 1];
      let carried = last !== undefined && isCarrier(last) ? stationWithSource(last) : null;
      const lines = piece.split("\n");
      let current: string[] = [];
      const close = () => {
        const message = current.join("\n").trim();
        if (message) messages.push(message);
        current = [];
        carried = null;
      };
      lines.forEach((line, index) => {
        if (current.length && startsMessage(current, lines, index, carried)) close();
        current.push(line);
      });
      close();
    }
    if (messages.length) paragraphs.push(messages);
  }
  return paragraphs;
}
