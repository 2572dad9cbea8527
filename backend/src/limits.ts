// Counts attempts per key over a sliding window, so guessing passwords, codes and invitations
// stops after a few tries: past the limit the caller gets 429 until the window has passed.
import type pg from "pg";
import { ApiError } from "./http.js";

export interface Limit {
  max: number;
  windowSeconds: number;
}

/** Ten failed sign-ins or code entries per account and per address in fifteen minutes. */
export const GUESS_LIMIT: Limit = { max: 10, windowSeconds: 15 * 60 };

export class Limiter {
  constructor(private readonly pool: pg.Pool) {}

  /** Fails with `failure` when any key already reached the limit within the window. */
  async check(keys: string[], limit: Limit, failure: () => ApiError): Promise<void> {
    const counted = await this.pool.query(
      `select count(*)::int as n from auth.attempts
       where key = any($1) and at > now() - make_interval(secs => $2) group by key order by n desc limit 1`,
      [keys, limit.windowSeconds],
    );
    if ((counted.rows[0]?.n ?? 0) >= limit.max) throw failure();
  }

  /** Counts one attempt under each key, forgetting the key's attempts older than a day. */
  async record(keys: string[]): Promise<void> {
    await this.pool.query(
      `with old as (delete from auth.attempts where key = any($1) and at < now() - interval '1 day')
       insert into auth.attempts (key) select unnest($1::text[])`,
      [keys],
    );
  }
}
