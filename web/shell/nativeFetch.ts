import { nativeChannel } from "./nativeChannel";

// The page's `fetch`, carried out by the desktop shell's fetch bridge: the request runs
// natively, within the bridge's URL scope, and the response body streams back in pieces.
// A URL outside the scope rejects with "url not allowed on the configured scope: {url}".

interface ResponseHead {
  status: number;
  statusText: string;
  url: string;
  redirected: boolean;
  headers: [string, string][];
}

// Statuses whose responses never carry a body.
const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);

function abortError(signal: AbortSignal): unknown {
  return signal.reason ?? new DOMException("The operation was aborted.", "AbortError");
}

export async function nativeFetch(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
  const channel = nativeChannel();
  if (!channel) throw new TypeError("The fetch bridge needs the desktop application.");
  const invoke = <T>(command: string, args: Record<string, unknown>, bytes?: Uint8Array) =>
    channel.invoke(command, args, bytes) as Promise<T>;

  const request = new Request(input, init);
  const signal = init?.signal ?? request.signal;
  if (signal?.aborted) throw abortError(signal);
  const hasBody = request.method !== "GET" && request.method !== "HEAD" && request.body !== null;
  const body = hasBody ? new Uint8Array(await request.arrayBuffer()) : undefined;

  const rid = await invoke<number>(
    "fetch_open",
    {
      url: request.url,
      method: request.method,
      headers: [...request.headers],
      redirect: request.redirect,
    },
    body,
  );
  let settled = false;
  const cancel = () => {
    if (!settled) void invoke("fetch_cancel", { rid }).catch(() => {});
  };
  signal?.addEventListener("abort", cancel, { once: true });

  let head: ResponseHead;
  try {
    head = await invoke<ResponseHead>("fetch_send", { rid });
  } catch (error) {
    settled = true;
    throw signal?.aborted ? abortError(signal) : error;
  }

  let stream: ReadableStream<Uint8Array> | null = null;
  if (NULL_BODY_STATUSES.has(head.status)) {
    settled = true;
    void invoke("fetch_cancel_body", { rid }).catch(() => {});
  } else {
    stream = new ReadableStream<Uint8Array>({
      async pull(controller) {
        try {
          const chunk = await invoke<Uint8Array>("fetch_read_body", { rid });
          if (chunk.byteLength === 0) {
            settled = true;
            controller.close();
          } else {
            controller.enqueue(chunk);
          }
        } catch (error) {
          settled = true;
          controller.error(signal?.aborted ? abortError(signal) : error);
        }
      },
      cancel() {
        settled = true;
        void invoke("fetch_cancel_body", { rid }).catch(() => {});
      },
    });
  }

  const response = new Response(stream, {
    status: head.status,
    statusText: head.statusText,
    headers: head.headers,
  });
  Object.defineProperty(response, "url", { value: head.url });
  Object.defineProperty(response, "redirected", { value: head.redirected });
  return response;
}
