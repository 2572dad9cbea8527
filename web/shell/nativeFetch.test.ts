import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { nativeFetch } from "./nativeFetch";

type Handler = (args: Record<string, unknown>, bytes?: Uint8Array) => unknown;

interface Call {
  command: string;
  args: Record<string, unknown>;
  bytes?: Uint8Array;
}

let calls: Call[];
let handlers: Record<string, Handler>;

const text = (value: string) => new TextEncoder().encode(value);

beforeEach(() => {
  calls = [];
  handlers = {};
  (globalThis as { window?: unknown }).window = {
    __VELLACOR__: {
      invoke: async (command: string, args: Record<string, unknown>, bytes?: Uint8Array) => {
        calls.push({ command, args, bytes });
        const handler = handlers[command];
        if (!handler) throw `Command ${command} not found`;
        return handler(args, bytes);
      },
      listen: async () => () => {},
    },
  };
});

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

// A bridge that answers one response whose body arrives in the given pieces.
function serve(head: Partial<Record<string, unknown>>, pieces: string[]) {
  const queue = [...pieces];
  handlers.fetch_open = () => 7;
  handlers.fetch_send = () => ({
    status: 200,
    statusText: "OK",
    url: "https://api.vellacor.app/x",
    redirected: false,
    headers: [["content-type", "application/json"]],
    ...head,
  });
  handlers.fetch_read_body = () => text(queue.shift() ?? "");
  handlers.fetch_cancel = () => null;
  handlers.fetch_cancel_body = () => null;
}

describe("nativeFetch", () => {
  it("sends the request through the bridge and streams the body back", async () => {
    serve({ url: "https://api.vellacor.app/final", redirected: true }, ['{"a"', ":1}"]);
    const response = await nativeFetch("https://api.vellacor.app/x?q=1", {
      method: "POST",
      headers: { "Content-Type": "application/json", apikey: "k" },
      body: '{"b":2}',
    });
    expect(response.status).toBe(200);
    expect(response.url).toBe("https://api.vellacor.app/final");
    expect(response.redirected).toBe(true);
    expect(response.headers.get("content-type")).toBe("application/json");
    expect(await response.json()).toEqual({ a: 1 });

    const open = calls[0];
    expect(open.command).toBe("fetch_open");
    expect(open.args).toMatchObject({
      url: "https://api.vellacor.app/x?q=1",
      method: "POST",
      redirect: "follow",
    });
    expect(open.args.headers).toEqual(
      expect.arrayContaining([
        ["content-type", "application/json"],
        ["apikey", "k"],
      ]),
    );
    expect(new TextDecoder().decode(open.bytes)).toBe('{"b":2}');
    expect(calls.map((call) => call.command)).toEqual([
      "fetch_open",
      "fetch_send",
      "fetch_read_body",
      "fetch_read_body",
      "fetch_read_body",
    ]);
  });

  it("rejects with the bridge's sentence for a URL outside the scope", async () => {
    handlers.fetch_open = (args) => {
      throw `url not allowed on the configured scope: ${args.url}`;
    };
    await expect(nativeFetch("https://api.deepseek.com/chat")).rejects.toBe(
      "url not allowed on the configured scope: https://api.deepseek.com/chat",
    );
  });

  it("gives a bodiless status no body and frees it natively", async () => {
    serve({ status: 204, statusText: "No Content" }, []);
    const response = await nativeFetch("https://api.vellacor.app/x", { method: "DELETE" });
    expect(response.status).toBe(204);
    expect(response.body).toBeNull();
    expect(calls.at(-1)?.command).toBe("fetch_cancel_body");
  });

  it("cancels the native request when the signal aborts", async () => {
    const controller = new AbortController();
    serve({}, []);
    handlers.fetch_send = () =>
      new Promise((_resolve, reject) => {
        handlers.fetch_cancel = () => {
          reject("Request cancelled.");
          return null;
        };
      });
    const pending = nativeFetch("https://api.vellacor.app/x", { signal: controller.signal });
    await new Promise((resolve) => setTimeout(resolve, 0));
    controller.abort();
    await expect(pending).rejects.toMatchObject({ name: "AbortError" });
    expect(calls.map((call) => call.command)).toContain("fetch_cancel");
  });

  it("refuses at once when the signal was already aborted", async () => {
    await expect(
      nativeFetch("https://api.vellacor.app/x", { signal: AbortSignal.abort() }),
    ).rejects.toMatchObject({ name: "AbortError" });
    expect(calls).toEqual([]);
  });

  it("stops reading and cancels the body when the reader cancels", async () => {
    serve({}, ["part", "rest"]);
    const response = await nativeFetch("https://api.vellacor.app/x");
    const reader = response.body!.getReader();
    expect(new TextDecoder().decode((await reader.read()).value)).toBe("part");
    await reader.cancel();
    expect(calls.at(-1)?.command).toBe("fetch_cancel_body");
  });
});
