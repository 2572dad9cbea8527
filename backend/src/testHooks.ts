// Hooks for the test suites only, served when the backend starts with --test-hooks: tokens with
// a chosen lifetime, the grants of every function, a filled attachment space, and the maker's
// reply to a problem report.
import type { IncomingMessage, ServerResponse } from "node:http";
import type pg from "pg";
import type { Auth } from "./auth.js";
import { asRecord, readJson, restError, sendJson } from "./http.js";

export async function testHook(
  pool: pg.Pool,
  auth: Auth,
  request: IncomingMessage,
  response: ServerResponse,
  name: string,
) {
  const body = asRecord(await readJson(request));
  if (name === "token")
    return sendJson(response, 200, {
      access_token: await auth.tokenFor(String(body.email), Number(body.expiresIn)),
    });
  if (name === "grants") {
    const grants = await pool.query(
      `select n.nspname || '.' || p.proname as name,
         array(select distinct case when a.grantee = 0 then 'public' else pg_get_userbyid(a.grantee) end
           from aclexplode(coalesce(p.proacl, acldefault('f', p.proowner))) a
           where a.privilege_type = 'EXECUTE' and a.grantee <> p.proowner order by 1)::text[] as grantees
       from pg_proc p join pg_namespace n on n.oid = p.pronamespace
       where n.nspname in ('public', 'internal', 'auth', 'extensions') order by 1`,
    );
    return sendJson(response, 200, grants.rows);
  }
  if (name === "fill-attachments") {
    // Records of `count` objects of `bytes` each (no files), standing for a full space.
    await pool.query(
      `insert into internal.objects (bucket, name, owner, size, content_type)
       select 'vellacor-attachments', $1 || '/filler_' || i || '.jpg', $1::uuid, $3, 'image/jpeg'
       from generate_series(1, $2::int) i`,
      [body.owner, body.count, body.bytes],
    );
    return sendJson(response, 200, {});
  }
  if (name === "reply") {
    await pool.query(
      `update public.bug_reports set reply = $2, replied_version = $3, wall_public = $4,
         replied_at = now(), status = 'replied' where id = $1`,
      [body.reportId, body.reply, body.version ?? null, body.wallPublic === true],
    );
    return sendJson(response, 200, {});
  }
  throw restError(404, "not_found", "Not found");
}
