// The REST tables and remote procedures under /rest/v1/. PostgreSQL writes every row's JSON.
import type { IncomingMessage, ServerResponse } from "node:http";
import type pg from "pg";
import { asCaller, type Catalogue } from "./database.js";
import { readJson, restError, send } from "./http.js";
import {
  Binds,
  checkColumn,
  parseTableQuery,
  quoteIdent,
  renderColumns,
  whereSql,
  type Columns,
} from "./query.js";
import type { Claims } from "./tokens.js";
import type { Limit, Limiter } from "./limits.js";

/** Procedures whose calls are counted per user, so codes cannot be guessed by trying. */
const COUNTED_PROCEDURES: Record<string, Limit> = {
  use_friend_invite: { max: 20, windowSeconds: 3600 },
};

const SINGLE_OBJECT = "application/vnd.pgrst.object+json";

interface Prefer {
  representation: boolean;
  resolution: "merge" | "ignore" | null;
}

function parsePrefer(header: string): Prefer {
  const items = header.split(",").map((item) => item.trim());
  const resolution = items.includes("resolution=merge-duplicates")
    ? "merge"
    : items.includes("resolution=ignore-duplicates")
      ? "ignore"
      : null;
  return { representation: items.includes("return=representation"), resolution };
}

/** Query parameters decoded without turning "+" into a blank (timestamps carry "+00:00"). */
export function queryParams(search: string): URLSearchParams {
  const params = new URLSearchParams();
  for (const part of search.replace(/^\?/, "").split("&")) {
    if (part === "") continue;
    const equals = part.indexOf("=");
    const key = equals < 0 ? part : part.slice(0, equals);
    const value = equals < 0 ? "" : part.slice(equals + 1);
    try {
      params.append(decodeURIComponent(key), decodeURIComponent(value));
    } catch {
      throw restError(400, "invalid_query", "malformed percent-encoding in the query");
    }
  }
  return params;
}

// Each row's JSON as a row of its own, joined here: PostgreSQL spends far longer building and
// sending one large text than the same bytes in rows.
const answerSql = (columns: Columns, names: string[], source: string) =>
  `select row_to_json(r)::text as row from (select ${renderColumns(columns, names)} from ${source}) r`;

/** Rows joined into one piece of the answer: large texts cost far more than their size. */
const PIECE_ROWS = 32;

/** Sends the rows as one JSON array, written in pieces of a few rows each. */
function sendRows(response: ServerResponse, status: number, rows: string[]) {
  response.writeHead(status, { "Content-Type": "application/json" });
  response.cork();
  response.write("[");
  for (let start = 0; start < rows.length; start += PIECE_ROWS) {
    const piece = rows.slice(start, start + PIECE_ROWS).join(",");
    response.write(start === 0 ? piece : `,${piece}`);
  }
  response.end("]");
}

function rowsOf(body: unknown): Record<string, unknown>[] {
  const rows = Array.isArray(body) ? body : [body];
  for (const row of rows) {
    if (!row || typeof row !== "object" || Array.isArray(row))
      throw restError(400, "invalid_body", "every row must be a JSON object");
  }
  return rows as Record<string, unknown>[];
}

function writeColumns(columns: Columns, table: string, rows: Record<string, unknown>[]): string[] {
  const names = new Set<string>();
  for (const row of rows)
    for (const key of Object.keys(row)) names.add(checkColumn(columns, table, key));
  return [...names];
}

export class Rest {
  constructor(
    private readonly pool: pg.Pool,
    private readonly catalogue: Catalogue,
    private readonly limiter: Limiter,
  ) {}

  async handle(
    request: IncomingMessage,
    response: ServerResponse,
    path: string,
    search: string,
    claims: Claims,
    live: Promise<void>,
  ) {
    // Only a read may start before the caller's session is known to be live.
    if (request.method !== "GET" && request.method !== "HEAD") await live;
    if (path.startsWith("rpc/")) return this.rpc(request, response, path.slice(4), claims);
    const columns = this.catalogue.tables.get(path);
    if (!columns) throw restError(404, "42P01", `relation "public.${path}" does not exist`);
    const query = parseTableQuery(columns, path, queryParams(search));
    const prefer = parsePrefer(String(request.headers.prefer ?? ""));
    const binds = new Binds();
    const table = `public.${quoteIdent(path)}`;
    // Filters narrow reads, updates and deletions; an insert ignores them.
    const where = request.method === "POST" ? "" : whereSql(query.where, binds);
    let sql: string;
    let status: number;
    switch (request.method) {
      case "GET":
      case "HEAD": {
        const order = query.order.length ? ` order by ${query.order.join(", ")}` : "";
        const limit = query.limit === null ? "" : ` limit ${query.limit}`;
        const offset = query.offset === null ? "" : ` offset ${query.offset}`;
        sql = answerSql(columns, query.select, `${table}${where}${order}${limit}${offset}`);
        status = 200;
        break;
      }
      case "POST": {
        const rows = rowsOf(await readJson(request));
        const names = writeColumns(columns, path, rows);
        if (rows.length === 0 || names.length === 0)
          return this.answer(request, response, 201, prefer, []);
        const list = names.map(quoteIdent).join(", ");
        const source = `json_populate_recordset(null::${table}, ${binds.add(JSON.stringify(rows))}::json)`;
        sql = `insert into ${table} (${list}) select ${list} from ${source}${this.conflictSql(path, query.onConflict, prefer, names)} returning *`;
        sql = `with w as (${sql}) ${answerSql(columns, query.select, "w")}`;
        status = 201;
        break;
      }
      case "PATCH": {
        const rows = rowsOf(await readJson(request));
        if (rows.length !== 1) throw restError(400, "invalid_body", "PATCH takes one JSON object");
        const names = writeColumns(columns, path, rows);
        if (names.length === 0) return this.answer(request, response, 200, prefer, []);
        const list = names.map(quoteIdent).join(", ");
        const source = `json_populate_record(null::${table}, ${binds.add(JSON.stringify(rows[0]))}::json)`;
        sql = `with w as (update ${table} set (${list}) = (select ${list} from ${source})${where} returning *) ${answerSql(columns, query.select, "w")}`;
        status = 200;
        break;
      }
      case "DELETE":
        sql = `with w as (delete from ${table}${where} returning *) ${answerSql(columns, query.select, "w")}`;
        status = 200;
        break;
      default:
        throw restError(405, "method_not_allowed", `${request.method} is not supported`);
    }
    const [found] = await Promise.all([asCaller(this.pool, claims, sql, binds.values), live]);
    const rows = found.map((row) => row.row as string);
    return this.answer(request, response, status, prefer, rows);
  }

  private conflictSql(
    table: string,
    onConflict: string[] | null,
    prefer: Prefer,
    names: string[],
  ): string {
    if (!prefer.resolution) return "";
    const target = onConflict ?? this.catalogue.primaryKeys.get(table) ?? [];
    if (target.length === 0)
      throw restError(400, "invalid_query", `${table} has no key to resolve duplicates on`);
    const conflict = ` on conflict (${target.map(quoteIdent).join(", ")})`;
    const updates = names.filter((name) => !target.includes(name));
    if (prefer.resolution === "ignore" || updates.length === 0) return `${conflict} do nothing`;
    return `${conflict} do update set ${updates.map((name) => `${quoteIdent(name)} = excluded.${quoteIdent(name)}`).join(", ")}`;
  }

  private answer(
    request: IncomingMessage,
    response: ServerResponse,
    status: number,
    prefer: Prefer,
    rows: string[],
  ) {
    const read = request.method === "GET" || request.method === "HEAD";
    if (!read && !prefer.representation) return send(response, status === 201 ? 201 : 204, null);
    if ((request.headers.accept ?? "").includes(SINGLE_OBJECT)) {
      if (rows.length !== 1) {
        throw restError(
          406,
          "not_single",
          "JSON object requested, multiple (or no) rows returned",
          `The result contains ${rows.length} rows`,
        );
      }
      return send(response, status, rows[0]);
    }
    if (request.method === "HEAD") return send(response, status, null);
    sendRows(response, status, rows);
  }

  private async rpc(
    request: IncomingMessage,
    response: ServerResponse,
    name: string,
    claims: Claims,
  ) {
    const procedure = this.catalogue.procedures.get(name);
    if (!procedure || request.method !== "POST") {
      throw restError(404, "42883", `function public.${name} does not exist`);
    }
    const args = await readJson(request);
    if (!args || typeof args !== "object" || Array.isArray(args))
      throw restError(400, "invalid_body", "arguments must be a JSON object");
    const counted = COUNTED_PROCEDURES[name];
    if (counted && claims.sub) {
      const key = [`rpc:${name}:${claims.sub}`];
      await this.limiter.check(key, counted, () =>
        restError(429, "over_request_rate_limit", "Too many attempts. Try again later."),
      );
      await this.limiter.record(key);
    }
    const binds = new Binds();
    const named = Object.entries(args).map(([key, value]) => {
      const type = procedure.args.get(key);
      if (!type) throw restError(404, "42883", `function public.${name} has no argument ${key}`);
      const json = type === "json" || type === "jsonb";
      const bound =
        json || (value && typeof value === "object" && !Array.isArray(value))
          ? JSON.stringify(value)
          : value;
      return `${quoteIdent(key)} => ${binds.add(bound)}::${type}`;
    });
    const call = `public.${quoteIdent(name)}(${named.join(", ")})`;
    const sql = procedure.returnsVoid
      ? `select ${call}, null::text as body`
      : procedure.returnsSet
        ? `select coalesce(json_agg(r), '[]'::json)::text as body from ${call} r`
        : `select to_json(${call})::text as body`;
    const [{ body }] = await asCaller(this.pool, claims, sql, binds.values);
    if (procedure.returnsVoid) return send(response, 204, null);
    send(response, 200, (body as string | null) ?? "null");
  }
}
