// Reading a calendar file into its component tree: size limits, unfolding, content lines with
// their parameters, and the text values of properties.
import { calendarError } from "./icsContext";
import type { IcsProperty } from "./icsZones";

export const ICS_MAX_BYTES = 5_242_880;
export const ICS_MAX_LINES = 100_000;
export const ICS_MAX_LINE_CHARACTERS = 100_000;
export const ICS_MAX_NESTING = 7;

export interface IcsComponent {
  name: string;
  properties: IcsProperty[];
  children: IcsComponent[];
}

const NAME = /^[A-Z0-9-]+$/;

function invalid(detail: string): never {
  calendarError("invalid-calendar", detail);
}

function utf8Length(text: string): number {
  let octets = 0;
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (code < 0x80) octets += 1;
    else if (code < 0x800) octets += 2;
    else if (code >= 0xd800 && code <= 0xdbff && i + 1 < text.length) {
      octets += 4;
      i += 1;
    } else octets += 3;
  }
  return octets;
}

/** The logical lines of a calendar text: line ends unified, continuation lines joined. */
export function unfoldIcsLines(text: string): string[] {
  if (utf8Length(text) > ICS_MAX_BYTES) calendarError("too-large", "Calendar file exceeds 5 MB.");
  if (text.includes("\0")) invalid("Calendar contains a null byte.");
  const body = text.startsWith("\ufeff") ? text.slice(1) : text;
  const physical = body.replace(/\r\n?/g, "\n").split("\n");
  // A final line break ends the last line; it starts no line of its own.
  if (physical.at(-1) === "") physical.pop();
  if (physical.length > ICS_MAX_LINES) calendarError("too-large", "Too many content lines.");
  const logical: string[] = [];
  for (const line of physical) {
    if (line === "") continue;
    if (line[0] === " " || line[0] === "\t") {
      if (logical.length === 0) invalid("Invalid folded line.");
      logical[logical.length - 1] += line.slice(1);
    } else {
      logical.push(line);
    }
  }
  if (logical.some((line) => line.length > ICS_MAX_LINE_CHARACTERS)) {
    calendarError("too-large", "A calendar field is too large.");
  }
  return logical;
}

function decodeParameter(value: string): string {
  const unquoted =
    value.length >= 2 && value.startsWith('"') && value.endsWith('"') ? value.slice(1, -1) : value;
  return unquoted.replace(/\^(n|N|'|\^)/g, (_, code: string) =>
    code === "^" ? "^" : code === "'" ? '"' : "\n",
  );
}

/** One content line as a property: upper-cased name, decoded parameters, the raw value. */
export function parseContentLine(line: string): IcsProperty {
  let quoted = false;
  let colon = -1;
  const cuts: number[] = [];
  for (let i = 0; i < line.length; i += 1) {
    const char = line[i];
    if (char === '"') quoted = !quoted;
    else if (!quoted && char === ";") cuts.push(i);
    else if (!quoted && char === ":") {
      colon = i;
      break;
    }
  }
  if (colon === -1 && quoted) invalid("Unclosed quoted parameter.");
  if (colon <= 0) invalid("Invalid content line.");
  const bounds = [-1, ...cuts, colon];
  const pieces = bounds.slice(1).map((end, index) => line.slice(bounds[index] + 1, end));
  const name = pieces[0].toUpperCase();
  if (!NAME.test(name)) invalid("Invalid property name.");
  const params = new Map<string, string>();
  for (const piece of pieces.slice(1)) {
    const equals = piece.indexOf("=");
    if (equals < 1) invalid("Invalid property parameter.");
    const key = piece.slice(0, equals).toUpperCase();
    if (!NAME.test(key) || params.has(key)) invalid("Repeated or invalid parameter.");
    params.set(key, decodeParameter(piece.slice(equals + 1)));
  }
  return { name, params, value: line.slice(colon + 1) };
}

/** The one VCALENDAR of a calendar text, checked for version and cancellation. */
export function parseCalendarText(text: string): IcsComponent {
  const roots: IcsComponent[] = [];
  const open: IcsComponent[] = [];
  let stray = false;
  for (const line of unfoldIcsLines(text)) {
    const property = parseContentLine(line);
    if (property.name === "BEGIN") {
      if (property.params.size > 0 || open.length >= ICS_MAX_NESTING) invalid("Invalid component.");
      if (!/^[A-Za-z0-9-]+$/.test(property.value)) invalid("Invalid component.");
      const component = { name: property.value.toUpperCase(), properties: [], children: [] };
      (open.length > 0 ? open[open.length - 1].children : roots).push(component);
      open.push(component);
    } else if (property.name === "END") {
      if (open.length === 0 || open[open.length - 1].name !== property.value.toUpperCase()) {
        invalid("Components do not match.");
      }
      open.pop();
    } else if (open.length > 0) {
      open[open.length - 1].properties.push(property);
    } else {
      stray = true;
    }
  }
  if (open.length > 0 || stray || roots.length !== 1 || roots[0].name !== "VCALENDAR") {
    invalid("Expected one complete VCALENDAR.");
  }
  const calendar = roots[0];
  if (singleProperty(calendar, "VERSION")?.value !== "2.0") {
    invalid("Only iCalendar version 2.0 is supported.");
  }
  if (singleProperty(calendar, "METHOD")?.value.toUpperCase() === "CANCEL") {
    calendarError("invalid-event", "Cancellation messages cannot be imported as new tasks.");
  }
  return calendar;
}

/** The one property of a name in a component; two of them are an error. */
export function singleProperty(component: IcsComponent, name: string): IcsProperty | undefined {
  const found = component.properties.filter((property) => property.name === name);
  if (found.length > 1) calendarError("invalid-event", `Repeated ${name}.`);
  return found[0];
}

export function allProperties(component: IcsComponent, name: string): IcsProperty[] {
  return component.properties.filter((property) => property.name === name);
}

/** A text value with its escapes decoded; other encodings are refused. */
export function icsText(property: IcsProperty): string {
  const charset = property.params.get("CHARSET");
  if (
    property.params.has("ENCODING") ||
    (charset !== undefined && charset.toUpperCase() !== "UTF-8")
  ) {
    calendarError("invalid-event", "Unsupported text encoding.");
  }
  return property.value.replace(/\\([nN,;\\])/g, (_, code: string) =>
    code === "n" || code === "N" ? "\n" : code,
  );
}

/** The text of a single property of a component, when present. */
export function singleText(component: IcsComponent, name: string): string | undefined {
  const property = singleProperty(component, name);
  return property && icsText(property);
}
