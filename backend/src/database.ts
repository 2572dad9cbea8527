// The connection pool, the catalogue of tables and procedures, and the per-request transaction
// that runs as the caller's role with the caller's token claims.
import { createHash } from "node:crypto";
import pg from "pg";
import type { Claims } from "./tokens.js";
import { restError, ApiError } from "./http.js";
import type { Columns } from "./query.js";

export interface Procedure {
  args: Map<string, string>; // argument name -> type
  returnsSet: boolean;
  returnsVoid: boolean;
}

export interface Catalogue {
  tables: Map<string, Columns>;
  primaryKeys: Map<string, string[]>;
  procedures: Map<string, Procedure>;
}

export async function loadCatalogue(pool: pg.Pool): Promise<Catalogue> {
  const tables = new Map<string, Columns>();
  const columns = await pool.query(
    `select c.table_name, c.column_name, c.data_type,
       col_description(format('public.%I', c.table_name)::regclass, c.ordinal_position) = 'server-set' as server_set
     from information_schema.columns c
     where c.table_schema = 'public' order by c.table_name, c.ordinal_position`,
  );
  for (const row of columns.rows) {
    if (!tables.has(row.table_name)) tables.set(row.table_name, new Map());
    tables
      .get(row.table_name)!
      .set(row.column_name, { type: row.data_type, serverSet: row.server_set === true });
  }
  const primaryKeys = new Map<string, string[]>();
  const keys = await pool.query(
    `select c.relname as table_name, array_agg(a.attname::text order by k.ord) as columns
     from pg_index i
     join pg_class c on c.oid = i.indrelid
     join lateral unnest(i.indkey) with ordinality k(attnum, ord) on true
     join pg_attribute a on a.attrelid = c.oid and a.attnum = k.attnum
     where i.indisprimary and c.relnamespace = 'public'::regnamespace
     group by c.relname`,
  );
  for (const row of keys.rows) primaryKeys.set(row.table_name, row.columns);
  const procedures = new Map<string, Procedure>();
  const functions = await pool.query(
    `select p.proname, p.proretset, p.prorettype = 'void'::regtype as returns_void,
       coalesce(p.proargnames, '{}') as names,
       array(select format_type(t, null) from unnest(p.proargtypes) t) as types
     from pg_proc p where p.pronamespace = 'public'::regnamespace and p.prokind = 'f'`,
  );
  for (const row of functions.rows) {
    const args = new Map<string, string>();
    (row.types as string[]).forEach((type, index) => args.set(row.names[index], type));
    procedures.set(row.proname, { args, returnsSet: row.proretset, returnsVoid: row.returns_void });
  }
  return { tables, primaryKeys, procedures };
}

// Errors a caller's request can cause. Their text is PostgreSQL's own message, which names no
// other user's data; the detail (which may quote a row) is only passed on for check failures.
const BAD_REQUEST = new Set([
  "22P02",
  "22P05",
  "22007",
  "22008",
  "22003",
  "22023",
  "22001",
  "22004",
  "22021",
  "23502",
  "23514",
  "42703",
  "42804",
  "42883",
  "42P10",
  "54001",
  "P0001",
]);

/** Maps a PostgreSQL error to the answer of the REST interface. */
export function fromDatabaseError(error: unknown, role: string): ApiError {
  if (error instanceof ApiError) return error;
  const failure = error as pg.DatabaseError;
  if (typeof failure?.code !== "string") {
    console.error(error);
    return restError(500, "internal", "Internal error");
  }
  const code = failure.code;
  // Procedures choose an HTTP status with the error codes PT400 … PT499.
  const chosen = /^PT(4\d\d)$/.exec(code);
  if (chosen) return restError(Number(chosen[1]), code, failure.message);
  if (code === "23505")
    return restError(409, code, "duplicate key value violates unique constraint");
  // A reference to a row that is missing or not the caller's: said the same way in both cases.
  if (code === "23503")
    return restError(400, code, "the row refers to a row that is not available");
  if (code === "42501") return restError(role === "anon" ? 401 : 403, code, failure.message);
  if (BAD_REQUEST.has(code)) return restError(400, code, failure.message);
  console.error(error);
  return restError(500, "internal", "Internal error");
}

// What each caller connection was last set to (role and claims), and the statements it keeps
// prepared. Nothing a caller runs (the REST grammar's statements, the procedures) changes the
// role or the claims, so a connection still set for the same claims needs no new setting.
const settingsOf = new WeakMap<pg.PoolClient, string>();
const preparedOf = new WeakMap<pg.PoolClient, Set<string>>();
/** Prepared statements a connection keeps before it is closed and replaced by a fresh one. */
const MAX_PREPARED = 200;

/**
 * Runs one SQL statement (so one transaction of its own) as the caller's role with the caller's
 * claims, and answers its rows. The pool given here serves callers only, and a connection is
 * always set for the caller before it runs anything, so what it kept from its previous caller is
 * never seen. The statement is prepared on the connection and planned once per form (a
 * parameterised statement planned anew each time costs several times its run under the row
 * policies).
 */
export async function asCaller(
  callers: pg.Pool,
  claims: Claims,
  sql: string,
  values: unknown[],
): Promise<Record<string, unknown>[]> {
  const client = await callers.connect();
  let retire = false;
  try {
    const settings = JSON.stringify(claims);
    if (settingsOf.get(client) !== settings) {
      settingsOf.delete(client);
      await client.query(
        "select set_config('role', $1, false), set_config('request.jwt.claims', $2, false)",
        [claims.role, settings],
      );
      settingsOf.set(client, settings);
    }
    const name = createHash("sha256").update(sql).digest("base64url");
    const prepared = preparedOf.get(client) ?? new Set<string>();
    preparedOf.set(client, prepared);
    prepared.add(name);
    retire = prepared.size >= MAX_PREPARED;
    return (await client.query({ name, text: sql, values })).rows;
  } catch (error) {
    throw fromDatabaseError(error, claims.role);
  } finally {
    client.release(retire);
  }
}
