// The page's own rules: the action runner, merging conversation pages and the picture link
// check.
import { describe, expect, it } from "vitest";
import type { DirectMessage } from "../cloud/social/chat";
import { createActionRunner } from "./actionRunner";
import { chatImageSource } from "./chatImageLink";
import { mergeMessages } from "./mergeMessages";

function deferred() {
  let resolve!: () => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<void>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

function runner(current = { value: true }) {
  const log: string[] = [];
  const run = createActionRunner({
    isCurrent: () => current.value,
    setBusy: (busy) => log.push(`busy ${busy}`),
    setError: (error) => log.push(`error ${error === null ? "-" : String(error)}`),
    setNotice: (notice) => log.push(`notice ${notice || "-"}`),
  });
  return { run, log, current };
}

describe("the action runner", () => {
  it("ignores a second action while one runs, then takes the next", async () => {
    const { run, log } = runner();
    const first = deferred();
    let second = 0;
    const running = run(async () => {
      await first.promise;
      return () => log.push("applied");
    }, "Sent");
    await run(async () => {
      second += 1;
    });
    expect(second).toBe(0);
    first.resolve();
    await running;
    expect(log).toEqual([
      "busy true",
      "error -",
      "notice -",
      "applied",
      "notice Sent",
      "busy false",
    ]);
    await run(async () => {
      second += 1;
    });
    expect(second).toBe(1);
  });

  it.each([
    ["a success", (gate: ReturnType<typeof deferred>) => gate.resolve()],
    ["a failure", (gate: ReturnType<typeof deferred>) => gate.reject(new Error("network"))],
  ])("drops %s that answers after the page left its user", async (_name, settle) => {
    const { run, log, current } = runner();
    const gate = deferred();
    const running = run(async () => {
      await gate.promise;
      return () => log.push("applied");
    }, "Sent");
    current.value = false;
    settle(gate);
    await running;
    expect(log).toEqual(["busy true", "error -", "notice -"]);
  });

  it("shows a failure and no notice; the next action clears it", async () => {
    const { run, log } = runner();
    await run(async () => {
      throw new Error("conflict");
    }, "Sent");
    await run(async () => {});
    expect(log).toEqual([
      "busy true",
      "error -",
      "notice -",
      "error Error: conflict",
      "busy false",
      "busy true",
      "error -",
      "notice -",
      "busy false",
    ]);
  });
});

const message = (id: string, created_at: string, content = id): DirectMessage => ({
  id,
  sender_id: "a",
  receiver_id: "b",
  content_type: "text",
  content,
  metadata: {},
  is_read: false,
  created_at,
});

describe("mergeMessages", () => {
  it.each<[string, DirectMessage[], DirectMessage[], string[]]>([
    [
      "the same message from the poller and the send reload is shown once",
      [message("m1", "2026-05-01T10:00:00Z"), message("m2", "2026-05-01T10:01:00Z")],
      [message("m2", "2026-05-01T10:01:00Z"), message("m3", "2026-05-01T10:02:00Z")],
      ["m1", "m2", "m3"],
    ],
    [
      "an older page goes before the shown ones",
      [message("m5", "2026-05-02T00:00:00Z")],
      [message("m1", "2026-05-01T00:00:00Z"), message("m2", "2026-05-01T01:00:00Z")],
      ["m1", "m2", "m5"],
    ],
    [
      "equal times by id",
      [message("b", "2026-05-01T00:00:00Z")],
      [message("c", "2026-05-01T00:00:00Z"), message("a", "2026-05-01T00:00:00Z")],
      ["a", "b", "c"],
    ],
  ])("%s", (_name, shown, page, ids) => {
    expect(mergeMessages(shown, page).map((item) => item.id)).toEqual(ids);
  });

  it("a later copy replaces the shown one", () => {
    const merged = mergeMessages(
      [{ ...message("m1", "2026-05-01T00:00:00Z"), is_read: false }],
      [{ ...message("m1", "2026-05-01T00:00:00Z"), is_read: true }],
    );
    expect(merged).toHaveLength(1);
    expect(merged[0].is_read).toBe(true);
  });
});

describe("the picture link check", () => {
  const endpoints = (base: string | null) => ({
    reachableUrl: (url: string) =>
      url.replace("https://old-endpoint.supabase.co", "https://api2.vellacor.app"),
    base: () => {
      if (base === null) throw new Error("server");
      return base;
    },
  });
  it.each<[string, unknown, string | null, string | null]>([
    [
      "a project of the backend's platform",
      "https://abc.supabase.co/storage/v1/x?token=t",
      null,
      "https://abc.supabase.co/storage/v1/x?token=t",
    ],
    [
      "an API host",
      "https://api.vellacor.app/storage/v1/x",
      null,
      "https://api.vellacor.app/storage/v1/x",
    ],
    [
      "a link moved to the endpoint in use",
      "https://old-endpoint.supabase.co/storage/v1/x",
      null,
      "https://api2.vellacor.app/storage/v1/x",
    ],
    [
      "the local backend in use",
      "http://127.0.0.1:5400/storage/v1/x",
      "http://127.0.0.1:5400",
      "http://127.0.0.1:5400/storage/v1/x",
    ],
    ["another local port", "http://127.0.0.1:5401/storage/v1/x", "http://127.0.0.1:5400", null],
    ["plain http to an API host", "http://api.vellacor.app/x", null, null],
    ["a look-alike host", "https://supabase.co.evil.test/x", null, null],
    ["a host that only ends in the domain's letters", "https://evilsupabase.co/x", null, null],
    ["credentials in the link", "https://user:pw@abc.supabase.co/x", null, null],
    ["a script link", "javascript:alert(1)", null, null],
    ["no link", undefined, null, null],
    ["text that is no URL", "picture.png", null, null],
  ])("%s", (_name, link, base, expected) => {
    expect(chatImageSource(link, endpoints(base))).toBe(expected);
  });
});
