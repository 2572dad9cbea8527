import { afterEach, describe, expect, it, vi } from "vitest";
import { FETCH_TIMEOUT_MS, fetchBoundedJson, type FetchFunction } from "./boundedFetch";

const URL_ = "https://vellacor.app/downloads/notice.json";
const LIMIT = 16_384;

interface Served {
  status?: number;
  type?: string | null;
  url?: string;
  redirected?: boolean;
  length?: string;
  body?: BodyInit | null;
}

function response({
  status = 200,
  type = "application/json",
  url = URL_,
  redirected = false,
  length,
  body = "{}",
}: Served): Response {
  const headers = new Headers();
  if (type !== null) headers.set("content-type", type);
  if (length !== undefined) headers.set("content-length", length);
  const answer = new Response(body, { status, headers });
  Object.defineProperty(answer, "url", { value: url });
  Object.defineProperty(answer, "redirected", { value: redirected });
  return answer;
}

const serving =
  (served: Served): FetchFunction =>
  async () =>
    response(served);

// A body that arrives in pieces, with no length header.
function streamOf(...pieces: Uint8Array[]): ReadableStream<Uint8Array> {
  return new ReadableStream({
    start(controller) {
      for (const piece of pieces) controller.enqueue(piece);
      controller.close();
    },
  });
}

afterEach(() => {
  vi.useRealTimers();
});

describe("fetchBoundedJson", () => {
  it("asks without credentials or redirects, for JSON and not from a cache", async () => {
    const fetchFunction = vi.fn<FetchFunction>(async () => response({ body: '{"a":1}' }));
    await expect(fetchBoundedJson(URL_, "Notice", fetchFunction, LIMIT)).resolves.toEqual({ a: 1 });
    const [url, init] = fetchFunction.mock.calls[0];
    expect(url).toBe(URL_);
    expect(init).toMatchObject({ credentials: "omit", redirect: "error" });
    const headers = new Headers(init.headers);
    expect(headers.get("accept")).toBe("application/json");
    expect(headers.get("cache-control")).toBe("no-cache");
    // The request is released once the answer is read.
    expect(init.signal?.aborted).toBe(true);
  });

  it.each<[string, Served, { value: unknown } | { error: string }]>([
    ["JSON with a charset", { type: "Application/JSON ; charset=utf-8" }, { value: {} }],
    [
      "a body exactly at the limit",
      { body: `"${"x".repeat(LIMIT - 2)}"` },
      { value: "x".repeat(LIMIT - 2) },
    ],
    ["plain text", { type: "text/plain" }, { error: "Invalid Notice response" }],
    ["no content type", { type: null }, { error: "Invalid Notice response" }],
    ["a failed status", { status: 404 }, { error: "Invalid Notice response" }],
    ["a redirect", { redirected: true }, { error: "Invalid Notice response" }],
    ["another final URL", { url: `${URL_}?x=1` }, { error: "Invalid Notice response" }],
    ["a length over the limit", { length: String(LIMIT + 1) }, { error: "Notice too large" }],
    ["a length that is not digits", { length: "12a" }, { error: "Notice too large" }],
    ["no body", { body: null }, { error: "Empty Notice response" }],
    [
      "a streamed body one byte over the limit, without a length",
      { body: streamOf(new Uint8Array(LIMIT), new Uint8Array(1)) },
      { error: "Notice too large" },
    ],
  ])("%s", async (_, served, expected) => {
    const result = fetchBoundedJson(URL_, "Notice", serving(served), LIMIT);
    if ("error" in expected) await expect(result).rejects.toThrow(expected.error);
    else await expect(result).resolves.toEqual(expected.value);
  });

  it("refuses a body that is not valid UTF-8 or not JSON", async () => {
    const bad = new Uint8Array([0x7b, 0xff, 0x7d]);
    await expect(fetchBoundedJson(URL_, "Notice", serving({ body: bad }), LIMIT)).rejects.toThrow();
    await expect(
      fetchBoundedJson(URL_, "Notice", serving({ body: "{not json" }), LIMIT),
    ).rejects.toThrow(SyntaxError);
  });

  it("gives up after eight seconds and aborts the request", async () => {
    vi.useFakeTimers();
    let signal: AbortSignal | undefined;
    const hanging: FetchFunction = (_, init) => {
      signal = init.signal ?? undefined;
      return new Promise(() => {});
    };
    const result = fetchBoundedJson(URL_, "Version manifest", hanging, 8_192);
    const settled = expect(result).rejects.toThrow("Version manifest timeout");
    await vi.advanceTimersByTimeAsync(FETCH_TIMEOUT_MS - 1);
    expect(signal?.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await settled;
    expect(signal?.aborted).toBe(true);
  });
});
