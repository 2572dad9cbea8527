// The transcription relay: a checked clip forwarded to the OpenAI-compatible speech provider
// that the backend's operator configures (POST /audio/transcriptions, a multipart form with the
// WAV file, the model and the clip's language). The provider's key stays here: it is sent only
// in the provider request's Authorization header and never logged or answered. The client gets
// the transcript, nothing else of the provider's reply.
import { ApiError } from "./http.js";

export interface SpeechSettings {
  /** Empty when no provider is configured: the clips are then recognized on this computer. */
  baseUrl: string;
  apiKey: string;
  model: string;
  timeoutMs: number;
}

const fail = (status: number, error: string, message: string) =>
  new ApiError(status, { ok: false, error, message });

/** The language of a tag as the provider takes it: its primary subtag (zh-TW → zh). */
export function providerLanguage(locale: string): string {
  return locale.split(/[-_]/)[0].toLowerCase();
}

export async function forwardClip(
  settings: SpeechSettings,
  clip: Buffer,
  locale: string,
  signal: AbortSignal,
): Promise<{ text: string }> {
  const form = new FormData();
  form.append("file", new Blob([clip], { type: "audio/wav" }), "clip.wav");
  if (settings.model) form.append("model", settings.model);
  form.append("language", providerLanguage(locale));
  form.append("response_format", "json");
  const timeout = AbortSignal.timeout(settings.timeoutMs);
  let reply: Response;
  try {
    reply = await fetch(`${settings.baseUrl.replace(/\/+$/, "")}/audio/transcriptions`, {
      method: "POST",
      headers: settings.apiKey ? { Authorization: `Bearer ${settings.apiKey}` } : {},
      body: form,
      signal: AbortSignal.any([signal, timeout]),
    });
  } catch {
    if (timeout.aborted)
      throw fail(504, "asr_timeout", "The speech provider did not answer in time");
    throw fail(502, "asr_unreachable", "The speech provider could not be reached");
  }
  let parsed: unknown = null;
  try {
    parsed = await reply.json();
  } catch {
    if (timeout.aborted)
      throw fail(504, "asr_timeout", "The speech provider did not answer in time");
  }
  if (!reply.ok) {
    const status = reply.status === 429 ? 429 : 502;
    throw fail(status, "asr_provider_error", `The speech provider answered ${reply.status}`);
  }
  const text = (parsed as { text?: unknown } | null)?.text;
  if (typeof text !== "string")
    throw fail(502, "asr_bad_reply", "The speech provider's answer has no transcript");
  return { text };
}
