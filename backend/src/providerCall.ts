// The one request to an OpenAI-compatible provider that the AI and speech relays share: the
// operator's key goes only in its Authorization header, the caller's abort and the backend's
// time limit both end it, and its failures become the relay's own errors (`ai_…`, `asr_…`).
// Answers the provider's JSON reply (null when it is not JSON) once the provider said yes.
import { ApiError } from "./http.js";

export interface ProviderSettings {
  baseUrl: string;
  apiKey: string;
  model: string;
  timeoutMs: number;
}

/** How a relay names its provider in errors: the code prefix and the words for people. */
export interface ProviderNames {
  code: string;
  name: string;
}

const fail = (status: number, error: string, message: string) =>
  new ApiError(status, { ok: false, error, message });

export async function postToProvider(
  settings: ProviderSettings,
  path: string,
  request: { headers?: Record<string, string>; body: string | FormData },
  signal: AbortSignal,
  names: ProviderNames,
): Promise<unknown> {
  const late = () => fail(504, `${names.code}_timeout`, `The ${names.name} did not answer in time`);
  const timeout = AbortSignal.timeout(settings.timeoutMs);
  let reply: Response;
  try {
    reply = await fetch(`${settings.baseUrl.replace(/\/+$/, "")}${path}`, {
      method: "POST",
      headers: {
        ...request.headers,
        ...(settings.apiKey ? { Authorization: `Bearer ${settings.apiKey}` } : {}),
      },
      body: request.body,
      signal: AbortSignal.any([signal, timeout]),
    });
  } catch {
    if (timeout.aborted) throw late();
    throw fail(502, `${names.code}_unreachable`, `The ${names.name} could not be reached`);
  }
  let parsed: unknown = null;
  try {
    parsed = await reply.json();
  } catch {
    if (timeout.aborted) throw late();
  }
  if (!reply.ok) {
    const status = reply.status === 429 ? 429 : 502;
    throw fail(
      status,
      `${names.code}_provider_error`,
      `The ${names.name} answered ${reply.status}`,
    );
  }
  return parsed;
}
