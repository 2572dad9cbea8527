// The AI relays: chat completions and photo readings forwarded to the OpenAI-compatible provider
// that the backend's operator configures. The provider's key stays here: it is sent only in the
// provider request's Authorization header and never logged or answered. The client gets the
// provider's choices, nothing else of its reply.
import { ApiError } from "./http.js";
import { postToProvider, type ProviderSettings } from "./providerCall.js";

export type AiSettings = ProviderSettings;

const AI_PROVIDER = { code: "ai", name: "AI provider" };

const fail = (status: number, error: string, message: string) =>
  new ApiError(status, { ok: false, error, message });
const invalid = (message: string) => fail(400, "invalid_request", message);

const ROLES = new Set(["system", "user", "assistant"]);
const PHOTO_TYPES = new Set(["image/jpeg", "image/png", "image/webp"]);
const MAX_MESSAGES = 64;
const MAX_TEXT = 400_000;
const MAX_PHOTO_BYTES = 8 * 1024 * 1024;

type Message = { role: string; content: unknown };

function messagesOf(value: unknown, name = "messages", max = MAX_MESSAGES): Message[] {
  if (!Array.isArray(value) || value.length > max)
    throw invalid(`${name} must be a list of at most ${max} messages`);
  let total = 0;
  return value.map((item) => {
    const message = item as Record<string, unknown>;
    if (!message || !ROLES.has(message.role as string) || typeof message.content !== "string")
      throw invalid(`every entry of ${name} needs a role and a text content`);
    total += message.content.length;
    if (total > MAX_TEXT) throw invalid(`${name} are too long`);
    return { role: message.role as string, content: message.content };
  });
}

function numberIn(value: unknown, low: number, high: number, fallback: number): number {
  if (value === undefined || value === null) return fallback;
  if (typeof value !== "number" || !Number.isFinite(value) || value < low || value > high)
    throw invalid(`a number between ${low} and ${high} was expected`);
  return value;
}

function completionBody(settings: AiSettings, body: Record<string, unknown>, messages: Message[]) {
  const request: Record<string, unknown> = {
    model: settings.model,
    messages,
    temperature: numberIn(body.temperature, 0, 2, 0.7),
    max_tokens: Math.round(numberIn(body.maxTokens ?? body.max_tokens, 1, 8192, 1024)),
  };
  if (body.responseFormat === "json_object") request.response_format = { type: "json_object" };
  return request;
}

export function forwardChat(
  settings: AiSettings,
  body: Record<string, unknown>,
  signal: AbortSignal,
) {
  const messages = messagesOf(body.messages);
  if (messages.length === 0) throw invalid("messages must not be empty");
  return complete(settings, completionBody(settings, body, messages), signal);
}

// A photo reading: the system messages first, then the recent conversation of a chat reading,
// then the user message with the caption and the image as a data address.
export function forwardPhoto(
  settings: AiSettings,
  body: Record<string, unknown>,
  signal: AbortSignal,
) {
  const mimeType = String(body.mimeType ?? "");
  if (!PHOTO_TYPES.has(mimeType))
    throw invalid("mimeType must be image/jpeg, image/png or image/webp");
  const image = typeof body.imageBase64 === "string" ? body.imageBase64 : "";
  if (!/^[A-Za-z0-9+/]+={0,2}$/.test(image)) throw invalid("imageBase64 must be base64 text");
  const bytes = Buffer.byteLength(image, "base64");
  if (bytes < 1 || bytes > MAX_PHOTO_BYTES) throw invalid("the image must be 1 byte to 8 MiB");
  const messages = messagesOf(body.messages);
  const last = messages.findLastIndex((message) => message.role === "user");
  if (last < 0) throw invalid("messages need a user message");
  const history =
    body.photoHistory === undefined ? [] : messagesOf(body.photoHistory, "photoHistory", 12);
  const caption = typeof body.photoCaption === "string" ? body.photoCaption.slice(0, 1000) : "";
  const text = caption
    ? `${messages[last].content}\n\nCaption: ${caption}`
    : messages[last].content;
  const user = {
    role: "user",
    content: [
      { type: "text", text },
      { type: "image_url", image_url: { url: `data:${mimeType};base64,${image}` } },
    ],
  };
  const ordered = [...messages.slice(0, last), ...history, user, ...messages.slice(last + 1)];
  return complete(settings, completionBody(settings, body, ordered), signal);
}

async function complete(
  settings: AiSettings,
  request: Record<string, unknown>,
  signal: AbortSignal,
) {
  if (!settings.baseUrl || !settings.model)
    throw fail(503, "ai_not_configured", "No AI provider is configured on this backend");
  const parsed = await postToProvider(
    settings,
    "/chat/completions",
    { headers: { "Content-Type": "application/json" }, body: JSON.stringify(request) },
    signal,
    AI_PROVIDER,
  );
  const choices = (parsed as { choices?: unknown })?.choices;
  if (!Array.isArray(choices))
    throw fail(502, "ai_bad_reply", "The AI provider's answer has no choices");
  return {
    choices: choices.map((choice, index) => {
      const entry = (choice ?? {}) as Record<string, unknown>;
      const message = (entry.message ?? {}) as Record<string, unknown>;
      return {
        index,
        message: {
          role: "assistant",
          content: typeof message.content === "string" ? message.content : null,
        },
        finish_reason: typeof entry.finish_reason === "string" ? entry.finish_reason : null,
      };
    }),
  };
}
