// A fake cloud client signed in as USER_ID whose sync runs really run, over an empty backend
// unless a test routes otherwise.
import type { SyncPass } from "../sync/syncContext";
import { fakeCloud, on, sessionReply, type FakeCloud, type SentRequest } from "./fakeCloud";
// The chunks a sync run fetches load with the helper, so no test's first run waits for them.
import "../sync/syncPasses";
import "../sync/syncChoice";
import "../sync/localChanges";
import "../sharing/assignments";

export const EMPTY_LIST = { status: 200, body: [] };

/** Answers every GET of a table with an empty list and every write with its body. */
export function emptyBackend(fake: FakeCloud): void {
  fake.route((request) => {
    const url = new URL(request.url);
    if (!url.pathname.startsWith("/rest/v1/")) return undefined;
    if (request.method === "GET") return EMPTY_LIST;
    const body = Array.isArray(request.body) ? request.body : [request.body];
    return { status: 200, body };
  });
}

export async function signedInSync(
  options: Parameters<typeof fakeCloud>[0] & { syncPasses?: SyncPass[] } = {},
): Promise<FakeCloud> {
  const fake = fakeCloud(options);
  await fake.cloud.initialize();
  fake.route(
    on("POST", "/auth/v1/token?grant_type=password", () => ({
      status: 200,
      body: sessionReply(fake.clock.now, undefined, 10 * 24 * 3600),
    })),
  );
  await fake.cloud.login("ada@example.test", "correct horse");
  fake.cloud.sync = (forced = true) => fake.cloud.syncEngine.sync(forced);
  emptyBackend(fake);
  fake.sent.length = 0;
  return fake;
}

/** "METHOD /path?query" of every request sent. */
export function requestLines(sent: readonly SentRequest[]): string[] {
  return sent.map((request) => {
    const url = new URL(request.url);
    return `${request.method} ${decodeURIComponent(url.pathname + url.search)}`;
  });
}
