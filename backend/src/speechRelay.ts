// The transcription relay: a checked clip forwarded to the OpenAI-compatible speech provider
// that the backend's operator configures (POST /audio/transcriptions, a multipart form with the
// WAV file, the model and the clip's language). The provider's key stays here: it is sent only
// in the provider request's Authorization header and never logged or answered. The client gets
// the transcript, nothing else of the provider's reply.
import { ApiError } from "./http.js";
import { postToProvider, type ProviderSettings } from "./providerCall.js";

/** With an empty `baseUrl` no provider is configured: clips are recognized on this computer. */
export type SpeechSettings = ProviderSettings;

const SPEECH_PROVIDER = { code: "asr", name: "speech provider" };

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
  const parsed = await postToProvider(
    settings,
    "/audio/transcriptions",
    { body: form },
    signal,
    SPEECH_PROVIDER,
  );
  const text = (parsed as { text?: unknown } | null)?.text;
  if (typeof text !== "string")
    throw fail(502, "asr_bad_reply", "The speech provider's answer has no transcript");
  return { text };
}
