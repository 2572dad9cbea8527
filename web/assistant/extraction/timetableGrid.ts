// Checks a task reading of a class timetable photo before its class cards are taken: the
// weekday columns must lie where the model says and agree with their printed dates, and a
// room counts only when the transcription shows it. Cards become undated, non-recurring class
// cards; a card whose column or room cannot be confirmed says so in its note.
import { intlLocaleTag } from "../../calendar/lunar";
import { isRealDate } from "../../tasks/dates";
import { withoutCodeFence } from "./modelJson";

/** The largest vertical coordinate of a box; horizontal ones run to 1000. */
export const GRID_Y_MAX = 10_000;
const MAX_COLUMNS = 7;
const MAX_NOTE = 200;
const MAX_DATE_TEXT = 32;
const MAX_DETAILS = 1200;
const MAX_ROOM = 500;

export class PhotoGridEvidenceError extends Error {
  readonly reason = "fields";
  constructor() {
    super("fields");
    this.name = "PhotoGridEvidenceError";
  }
}

/** [left, top, right, bottom]. */
export type GridBox = readonly [number, number, number, number];

export interface GridColumn {
  weekday: number;
  dateText: string;
  box?: GridBox;
}

export interface PlacedColumn extends GridColumn {
  box: GridBox;
  left: number;
  right: number;
}

export interface GridLayout {
  spacing: number;
  columns: PlacedColumn[];
}

type Fields = Record<string, unknown>;

const isObject = (value: unknown): value is Fields =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const codePoints = (text: string) => [...text].length;
const fail = (): never => {
  throw new PhotoGridEvidenceError();
};

/** A box inside the frame with positive width and height, else nothing. */
export function readGridBox(value: unknown): GridBox | undefined {
  if (!Array.isArray(value) || value.length !== 4) return undefined;
  if (!value.every((part) => typeof part === "number" && Number.isFinite(part) && part >= 0))
    return undefined;
  const [left, top, right, bottom] = value as number[];
  if (left > 1000 || right > 1000 || top > GRID_Y_MAX || bottom > GRID_Y_MAX) return undefined;
  if (!(left < right && top < bottom)) return undefined;
  return [left, top, right, bottom];
}

/** A text of at most `max` code points, trimmed; `optional` lets null or a missing value be "". */
function noteText(value: unknown, max: number, optional: boolean): string {
  if (optional && (value === undefined || value === null)) return "";
  if (typeof value !== "string") return fail();
  const text = value.trim();
  if (codePoints(text) > max) fail();
  return text;
}

/** Month and day of a printed column date ("3/5", "3-5", "3月5日"); "" for an empty one. */
function readDateText(value: unknown): string {
  if (typeof value !== "string" || codePoints(value) > MAX_DATE_TEXT) return fail();
  const text = value.trim();
  if (text === "") return "";
  const match = /^(\d{1,2})(?:[/-](\d{1,2})|月(\d{1,2})日)$/.exec(text);
  if (!match) return fail();
  const month = Number(match[1]);
  const day = Number(match[2] ?? match[3]);
  if (!isRealDate(2000, month, day)) fail();
  return text;
}

function monthDay(text: string): [number, number] {
  const [month, day] = text.match(/\d+/g)!.map(Number);
  return [month, day];
}

const lowerMedian = (values: number[]): number =>
  [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const centreX = (box: GridBox) => (box[0] + box[2]) / 2;
const centreY = (box: GridBox) => (box[1] + box[3]) / 2;
const forward = (from: number, to: number) => (to - from + 7) % 7;

// The printed dates agree with the weekdays when one of a leap and a common year fits them.
function datesAgree(columns: readonly GridColumn[]): boolean {
  const dated = columns.filter((column) => column.dateText !== "");
  if (dated.length < 2) return true;
  return [2000, 2001].some((firstYear) => {
    let year = firstYear;
    let previous: { time: number; weekday: number; month: number; day: number } | undefined;
    let first: number | undefined;
    for (const column of dated) {
      const [month, day] = monthDay(column.dateText);
      if (previous && (month < previous.month || (month === previous.month && day < previous.day)))
        year += 1;
      if (!isRealDate(year, month, day)) return false;
      const time = Date.UTC(year, month - 1, day) / 86_400_000;
      first ??= time;
      if (time - first > 6) return false;
      if (previous) {
        const distance = forward(previous.weekday, column.weekday);
        if (distance === 0 || time - previous.time !== distance) return false;
      }
      previous = { time, weekday: column.weekday, month, day };
    }
    return true;
  });
}

/** Where each column lies across the photo, or nothing when the geometry does not hold. */
export function layoutGridColumns(columns: readonly GridColumn[]): GridLayout | undefined {
  if (columns.length === 0) return undefined;
  if (columns.some((column) => !column.box)) return undefined;
  const weekdays = columns.map((column) => column.weekday);
  if (weekdays.some((weekday) => !Number.isInteger(weekday) || weekday < 0 || weekday > 6))
    return undefined;
  if (new Set(weekdays).size !== weekdays.length) return undefined;
  const sorted = [...columns].sort((a, b) => centreX(a.box!) - centreX(b.box!)) as (GridColumn & {
    box: GridBox;
  })[];
  if (!datesAgree(sorted)) return undefined;

  const rowCentre = lowerMedian(sorted.map((column) => centreY(column.box)));
  const rowHeight = lowerMedian(sorted.map(({ box }) => box[3] - box[1]));
  for (let index = 0; index < sorted.length; index += 1) {
    const { box } = sorted[index];
    const height = box[3] - box[1];
    if (Math.abs(centreY(box) - rowCentre) > rowHeight / 2) return undefined;
    if (height > rowHeight * 2 || height < rowHeight / 2) return undefined;
    if (index > 0 && box[0] < sorted[index - 1].box[2]) return undefined;
  }

  const centres = sorted.map((column) => centreX(column.box));
  let spacing: number;
  if (sorted.length < 3) spacing = lowerMedian(sorted.map(({ box }) => box[2] - box[0]));
  else {
    const gaps = centres.slice(1).map((centre, index) => centre - centres[index]);
    const perDay = gaps.map(
      (gap, index) => gap / forward(sorted[index].weekday, sorted[index + 1].weekday),
    );
    spacing = Math.min(lowerMedian(gaps), ...perDay);
  }
  if (!(Number.isFinite(spacing) && spacing > 0)) return undefined;

  return {
    spacing,
    columns: sorted.map((column, index) => {
      const centre = centres[index];
      const before = index > 0 ? (centres[index - 1] + centre) / 2 : -Infinity;
      const after = index < centres.length - 1 ? (centre + centres[index + 1]) / 2 : Infinity;
      return {
        ...column,
        left: Math.max(0, centre - spacing / 2, before),
        right: Math.min(1000, centre + spacing / 2, after),
      };
    }),
  };
}

/** The one column a card sits in, or nothing when it sits in the header or across columns. */
export function columnForBox(box: GridBox | undefined, layout: GridLayout | undefined) {
  if (!box || !layout) return undefined;
  const headerBottom = Math.max(...layout.columns.map((column) => column.box[3]));
  if (centreY(box) <= headerBottom) return undefined;
  const width = box[2] - box[0];
  if (width > layout.spacing * 1.2) return undefined;
  const centre = centreX(box);
  const margin = layout.spacing * 0.08;
  const candidates = layout.columns.filter((column) => {
    const covered = Math.min(box[2], column.right) - Math.max(box[0], column.left);
    return (
      centre > column.left + margin && centre < column.right - margin && covered >= width * 0.6
    );
  });
  return candidates.length === 1 ? candidates[0] : undefined;
}

const TOKEN = /[A-Za-z0-9]+(?:[-_.][A-Za-z0-9]+)*/g;
const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\-]/g, "\\$&");

/** Whether the room's token stands whole in the transcription (not inside a longer one). */
export function occursAsToken(token: string, fullText: string): boolean {
  const text = fullText.normalize("NFKC").replace(/([-_])\s+/g, "$1");
  const pattern = new RegExp(
    `(?<![A-Za-z0-9._-])${escapeRegExp(token.normalize("NFKC"))}(?![A-Za-z0-9])(?![-_.][A-Za-z0-9])`,
  );
  return pattern.test(text);
}

function roomConfirmed(room: string, complete: boolean, fullText: unknown): boolean {
  if (!complete || room === "" || typeof fullText !== "string") return false;
  if (/[-_\u2010-\u2015\u2212\uFE63\uFF0D\uFF3F]$/.test(room)) return false;
  if (/[?？…⋯]|\.\./.test(room)) return false;
  const tokens = room.normalize("NFKC").match(TOKEN) ?? [];
  return tokens.every((token) => occursAsToken(token, fullText));
}

function weekdayName(weekday: number, locale: string): string {
  const tag = locale === "zh" ? "zh-TW" : /^yue(?:-|$)/i.test(locale) ? "zh-HK" : locale;
  const sunday = new Date(Date.UTC(2000, 0, 2 + weekday));
  const options: Intl.DateTimeFormatOptions = { weekday: "long", timeZone: "UTC" };
  try {
    return new Intl.DateTimeFormat(intlLocaleTag(tag), options).format(sunday);
  } catch {
    return new Intl.DateTimeFormat("en", options).format(sunday);
  }
}

const CLEARED_FIELDS = [
  "structure",
  "goal",
  "periodTarget",
  "timeframe",
  "habitMetric",
  "planningRequest",
  "date",
  "scheduledStart",
  "startTime",
  "endTime",
  "scheduledEnd",
  "deadline",
  "reminderAt",
  "reminderLeadMinutes",
  "notificationNotifyAtEnd",
  "recurrenceRule",
  "recurrenceFrequency",
  "monthlyDay",
  "yearlyMonth",
  "yearlyDay",
  "recurrenceStartDate",
  "recurrenceEndDate",
];

interface GridNotes {
  column: string;
  room: string;
}

function rewriteCard(
  card: Fields,
  layout: GridLayout | undefined,
  notes: GridNotes,
  fullText: unknown,
  locale: string,
): Fields {
  if (!Object.hasOwn(card, "photoBox")) fail();
  const details = noteText(card.photoDetails, MAX_DETAILS, false);
  const roomValue = card.photoRoom;
  if (!isObject(roomValue) || typeof roomValue.complete !== "boolean") return fail();
  const room = noteText(roomValue.text, MAX_ROOM, false);
  const complete = roomValue.complete;

  const confirmed = roomConfirmed(room, complete, fullText);
  const roomLine = notes.room ? `${notes.room} ${room}` : room;
  const withRoom =
    !confirmed &&
    room !== "" &&
    !details.includes(roomLine) &&
    !(complete === false && details.includes(room));
  const fullDetails = withRoom ? (details ? `${details}\n${roomLine}` : roomLine) : details;

  const found = columnForBox(readGridBox(card.photoBox), layout);
  const column = found && card.photoWeekday === found.weekday ? found : undefined;
  const heading = column
    ? `${weekdayName(column.weekday, locale)} ${column.dateText || notes.column}`
    : notes.column;

  const rewritten: Fields = {
    ...card,
    photoWeekday: column ? column.weekday : null,
    note: fullDetails ? `${heading}\n${fullDetails}` : heading,
    location: confirmed ? room : null,
    taskType: "schedule",
    taskCategory: "schedule",
    template: "class",
    estimatedMinutes: 0,
    recurrenceEnabled: false,
    shoppingItems: [],
    recurringDays: [],
  };
  for (const field of CLEARED_FIELDS) rewritten[field] = null;
  return rewritten;
}

/**
 * The reply with its class cards checked and rewritten; a reply without a timetable grid
 * passes unchanged. A reply that breaks the grid's format throws PhotoGridEvidenceError.
 */
export function checkTimetableGrid(replyText: string, locale: string): string {
  let reply: unknown;
  try {
    reply = JSON.parse(withoutCodeFence(replyText));
  } catch {
    return replyText;
  }
  if (!isObject(reply) || reply.photoGrid === undefined || reply.photoGrid === null)
    return replyText;
  const grid = reply.photoGrid;
  if (!isObject(grid) || !Array.isArray(grid.columns) || grid.columns.length > MAX_COLUMNS)
    return fail();
  if (!Array.isArray(reply.tasks)) fail();
  const rawColumns: unknown[] = grid.columns;
  const notes: GridNotes = {
    column: noteText(grid.unconfirmedColumnNote, MAX_NOTE, false),
    room: noteText(grid.unconfirmedRoomNote, MAX_NOTE, true),
  };
  if (notes.column === "") fail();
  const columns = rawColumns.map((value): GridColumn => {
    if (!isObject(value)) return fail();
    return {
      weekday: typeof value.weekday === "number" ? value.weekday : Number.NaN,
      dateText: readDateText(value.dateText),
      box: readGridBox(value.box),
    };
  });
  const layout = layoutGridColumns(columns);
  const tasks = (reply.tasks as unknown[]).map((task) => {
    if (!isObject(task) || typeof task.photoGridCard !== "boolean") return fail();
    return task.photoGridCard ? rewriteCard(task, layout, notes, reply.fullText, locale) : task;
  });
  return JSON.stringify({ ...reply, tasks });
}
