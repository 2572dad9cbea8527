// Reads a small JSON document from the maker's web site: no credentials, no redirects, a
// JSON content type, a byte limit on the body and an overall time limit.

export const FETCH_TIMEOUT_MS = 8_000;

export type FetchFunction = (input: string, init: RequestInit) => Promise<Response>;

function mediaType(response: Response): string {
  return (response.headers.get("content-type") ?? "").split(";")[0].trim().toLowerCase();
}

async function readLimited(body: ReadableStream<Uint8Array>, label: string, limit: number) {
  const reader = body.getReader();
  const pieces: Uint8Array[] = [];
  let total = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    total += value.byteLength;
    if (total > limit) {
      void reader.cancel().catch(() => {});
      throw new Error(`${label} too large`);
    }
    pieces.push(value);
  }
  const bytes = new Uint8Array(total);
  let offset = 0;
  for (const piece of pieces) {
    bytes.set(piece, offset);
    offset += piece.byteLength;
  }
  return bytes;
}

async function request(
  url: string,
  label: string,
  fetchFunction: FetchFunction,
  limit: number,
  signal: AbortSignal,
): Promise<unknown> {
  const response = await fetchFunction(url, {
    credentials: "omit",
    redirect: "error",
    headers: { Accept: "application/json", "Cache-Control": "no-cache" },
    signal,
  });
  if (
    !response.ok ||
    response.redirected ||
    response.url !== url ||
    mediaType(response) !== "application/json"
  ) {
    throw new Error(`Invalid ${label} response`);
  }
  const length = response.headers.get("content-length");
  if (length !== null && (!/^\d+$/.test(length) || Number(length) > limit)) {
    throw new Error(`${label} too large`);
  }
  if (!response.body) throw new Error(`Empty ${label} response`);
  const bytes = await readLimited(response.body, label, limit);
  const text = new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  return JSON.parse(text) as unknown;
}

/**
 * The JSON value of a small document at `url`, or an error: "Invalid {label} response",
 * "{label} too large", "Empty {label} response", "{label} timeout", or a decoding error.
 */
export async function fetchBoundedJson(
  url: string,
  label: string,
  fetchFunction: FetchFunction,
  limit: number,
): Promise<unknown> {
  const controller = new AbortController();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${label} timeout`)), FETCH_TIMEOUT_MS);
  });
  try {
    return await Promise.race([
      request(url, label, fetchFunction, limit, controller.signal),
      timeout,
    ]);
  } finally {
    clearTimeout(timer);
    // Releases the connection and its stream whatever the outcome.
    controller.abort();
  }
}
