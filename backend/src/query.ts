// The query grammar of the REST tables, turned into SQL text with bind parameters:
//   column=op.value  (eq, neq, lt, gt, lte, gte, is, in.(a,"b,c"))
//   or=(a.eq.1,and(b.gt.2,c.lt.3))   and=(...)
//   select=a,b   order=a.asc,b.desc.nullslast   limit=n   offset=n   on_conflict=a,b
// Identifiers are checked against the table's columns; every value is a bind parameter.
import { restError } from "./http.js";

/** The columns of a table; `serverSet` marks those the backend writes on every insert and update. */
export type Columns = Map<string, { type: string; serverSet: boolean }>;

export type Condition =
  | { kind: "compare"; column: string; op: string; value: string }
  | { kind: "in"; column: string; values: string[] }
  | { kind: "group"; join: "and" | "or"; items: Condition[] };

export interface TableQuery {
  select: string[];
  where: Condition[];
  order: string[];
  limit: number | null;
  offset: number | null;
  onConflict: string[] | null;
}

const OPERATORS: Record<string, string> = {
  eq: "=",
  neq: "<>",
  lt: "<",
  gt: ">",
  lte: "<=",
  gte: ">=",
};
const IS_VALUES: Record<string, string> = {
  null: "NULL",
  true: "TRUE",
  false: "FALSE",
  unknown: "UNKNOWN",
};
const RESERVED = new Set([
  "select",
  "order",
  "limit",
  "offset",
  "on_conflict",
  "or",
  "and",
  "columns",
]);

const invalid = (message: string) => restError(400, "invalid_query", message);

/** How deeply `or`/`and` groups may nest. */
export const MAX_FILTER_DEPTH = 32;

export function quoteIdent(name: string): string {
  return `"${name.replaceAll('"', '""')}"`;
}

export function checkColumn(columns: Columns, table: string, name: string): string {
  if (!columns.has(name)) throw restError(400, "42703", `column ${table}.${name} does not exist`);
  return name;
}

/** Splits a list at top-level commas, keeping quoted texts and parenthesised groups whole. */
export function splitTopLevel(text: string): string[] {
  const parts: string[] = [];
  let depth = 0;
  let quoted = false;
  let current = "";
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (quoted) {
      current += ch;
      if (ch === "\\" && i + 1 < text.length) current += text[++i];
      else if (ch === '"') quoted = false;
      continue;
    }
    if (ch === '"') quoted = true;
    else if (ch === "(") depth++;
    else if (ch === ")") depth--;
    if (depth < 0) throw invalid(`unbalanced parentheses in "${text}"`);
    if (ch === "," && depth === 0) {
      parts.push(current);
      current = "";
    } else current += ch;
  }
  if (quoted || depth !== 0) throw invalid(`unbalanced quotes or parentheses in "${text}"`);
  parts.push(current);
  return parts;
}

/** A list value: bare, or in double quotes with backslash escapes. */
export function unquote(text: string): string {
  if (!(text.length >= 2 && text.startsWith('"') && text.endsWith('"'))) return text;
  return text.slice(1, -1).replace(/\\(.)/g, "$1");
}

function parseInList(text: string): string[] {
  if (!text.startsWith("(") || !text.endsWith(")"))
    throw invalid(`"in" needs a list in parentheses: ${text}`);
  const body = text.slice(1, -1);
  return body === "" ? [] : splitTopLevel(body).map(unquote);
}

function parseFilter(
  columns: Columns,
  table: string,
  column: string,
  operation: string,
  nested: boolean,
): Condition {
  const dot = operation.indexOf(".");
  if (dot < 0) throw invalid(`filter without an operator: ${column}=${operation}`);
  const op = operation.slice(0, dot);
  const raw = operation.slice(dot + 1);
  checkColumn(columns, table, column);
  if (op === "in") return { kind: "in", column, values: parseInList(raw) };
  if (op === "is") {
    if (!(raw.toLowerCase() in IS_VALUES))
      throw invalid(`"is" takes null, true, false or unknown: ${raw}`);
    return { kind: "compare", column, op, value: raw.toLowerCase() };
  }
  if (!(op in OPERATORS)) throw invalid(`unknown operator "${op}"`);
  return { kind: "compare", column, op, value: nested ? unquote(raw) : raw };
}

function parseGroup(
  columns: Columns,
  table: string,
  join: "and" | "or",
  body: string,
  depth = 1,
): Condition {
  if (depth > MAX_FILTER_DEPTH)
    throw invalid(`filters nest deeper than ${MAX_FILTER_DEPTH} levels`);
  if (!body.startsWith("(") || !body.endsWith(")"))
    throw invalid(`"${join}" needs a list in parentheses`);
  const items = splitTopLevel(body.slice(1, -1)).map((item): Condition => {
    const group = /^(and|or)(\(.*\))$/s.exec(item);
    if (group) return parseGroup(columns, table, group[1] as "and" | "or", group[2], depth + 1);
    const dot = item.indexOf(".");
    if (dot < 0) throw invalid(`malformed condition "${item}"`);
    return parseFilter(columns, table, item.slice(0, dot), item.slice(dot + 1), true);
  });
  return { kind: "group", join, items };
}

function parseCount(params: URLSearchParams, name: string): number | null {
  const text = params.get(name);
  if (text === null) return null;
  if (!/^\d{1,9}$/.test(text)) throw invalid(`${name} must be a whole number`);
  return Number(text);
}

function parseNames(columns: Columns, table: string, text: string): string[] {
  return text
    .split(",")
    .map((name) => name.trim())
    .filter((name) => name !== "")
    .map((name) => checkColumn(columns, table, name));
}

function parseOrder(columns: Columns, table: string, text: string): string[] {
  return text.split(",").map((term) => {
    const [name, ...modifiers] = term.trim().split(".");
    let sql = quoteIdent(checkColumn(columns, table, name));
    for (const modifier of modifiers) {
      if (modifier === "asc") sql += " ASC";
      else if (modifier === "desc") sql += " DESC";
      else if (modifier === "nullsfirst") sql += " NULLS FIRST";
      else if (modifier === "nullslast") sql += " NULLS LAST";
      else throw invalid(`unknown order modifier "${modifier}"`);
    }
    return sql;
  });
}

export function parseTableQuery(
  columns: Columns,
  table: string,
  params: URLSearchParams,
): TableQuery {
  const where: Condition[] = [];
  for (const [key, value] of params) {
    if (key === "or" || key === "and") where.push(parseGroup(columns, table, key, value));
    else if (!RESERVED.has(key)) where.push(parseFilter(columns, table, key, value, false));
  }
  const selectText = params.get("select") ?? "*";
  const select =
    selectText.trim() === "*" ? [...columns.keys()] : parseNames(columns, table, selectText);
  const onConflict = params.get("on_conflict");
  return {
    select,
    where,
    order: params.has("order") ? parseOrder(columns, table, params.get("order")!) : [],
    limit: parseCount(params, "limit"),
    offset: parseCount(params, "offset"),
    onConflict: onConflict === null ? null : parseNames(columns, table, onConflict),
  };
}

/** Collects bind parameters and hands out their placeholders. */
export class Binds {
  readonly values: unknown[] = [];
  add(value: unknown): string {
    this.values.push(value);
    return `$${this.values.length}`;
  }
}

function conditionSql(condition: Condition, binds: Binds): string {
  if (condition.kind === "group") {
    if (condition.items.length === 0) return condition.join === "and" ? "TRUE" : "FALSE";
    const joiner = condition.join === "and" ? " AND " : " OR ";
    return `(${condition.items.map((item) => conditionSql(item, binds)).join(joiner)})`;
  }
  const column = quoteIdent(condition.column);
  if (condition.kind === "in") return `${column} = ANY(${binds.add(condition.values)})`;
  if (condition.op === "is") return `${column} IS ${IS_VALUES[condition.value]}`;
  return `${column} ${OPERATORS[condition.op]} ${binds.add(condition.value)}`;
}

export function whereSql(conditions: Condition[], binds: Binds): string {
  if (conditions.length === 0) return "";
  return ` WHERE ${conditions.map((condition) => conditionSql(condition, binds)).join(" AND ")}`;
}

/**
 * The select list as it leaves the backend. Columns the backend sets itself are written in one
 * fixed ISO form (UTC, six fraction digits), so clients may compare them as text; every other
 * value in PostgreSQL's own JSON form, which keeps a timestamp's microseconds.
 */
export function renderColumns(columns: Columns, names: string[]): string {
  return names
    .map((name) => {
      const ident = quoteIdent(name);
      return columns.get(name)?.serverSet ? `internal.iso(${ident}) AS ${ident}` : ident;
    })
    .join(", ");
}
