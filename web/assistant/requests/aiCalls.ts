// The assistant's requests through the cloud client: every call that sends the user's words,
// photos or voice to a model. They go through the backend's AI functions, except the weekly
// portrait with the user's own key, which calls the provider directly. Each call checks the
// account and the AI consent before its first request and after every reply, so withdrawing
// consent or signing out during a call ends it without a result.
import { buildExtractionPrompt } from "../extraction/extractionPrompt";
import { importAiTasks } from "../extraction/importAiTasks";
import { parseModelJson } from "../extraction/modelJson";
import { PHOTO_SOURCE_PROMPT } from "../extraction/promptTexts";
import { splitSystemPrompt, type SystemMessage } from "../extraction/splitSystemPrompt";
import { checkTimetableGrid } from "../extraction/timetableGrid";
import { photoReplySuffices } from "../heuristics/photoCaptions";
import { packPhotoEvidence } from "../replies/photoEvidence";
import { photoHistory } from "../replies/requestHistory";
import type { ChatMessage } from "../../tasks/chatTypes";
import { accountCategories } from "../../tasks/categories/accountCategories";
import type { Task } from "../../tasks/taskTypes";
import { requireAI } from "./aiConsent";
import { DesktopCloudError } from "../../cloud/cloudError";
import type { AiHost } from "../../cloud/cloudClientTypes";

export const TEXT_LIMIT = 12_000;
export const PHOTO_LIMIT_BYTES = 8_388_608;
export const VOICE_LIMIT_BYTES = 3_145_728;
export const REQUEST_TEXT_LIMIT = 1_000;
const MAX_PHOTO_TASKS = 100;
const MAX_NOTE = 8_000;
const PHOTO_TYPES = ["image/jpeg", "image/png", "image/webp"];

const CHAT_TIMEOUT_MS = 70_000;
const PHOTO_TIMEOUT_MS = 65_000;
const TRANSCRIPTION_TIMEOUT_MS = 65_000;
const PORTRAIT_TIMEOUT_MS = 60_000;
const BALANCE_TIMEOUT_MS = 20_000;

/** Marks a request as one the account's AI consent covers. */
const CONSENT_HEADER = { "X-Vellacor-AI-Consent": "1" };

const PHOTO_REQUEST =
  "Extract every independently actionable task from the attached photo and return the faithful source transcription in the same JSON object.";
const PORTRAIT_SYSTEM =
  "You write concise, warm, specific weekly reflection summaries for Vellacor.";

export interface AiCallOptions {
  signal?: AbortSignal;
}

export interface PhotoCallOptions extends AiCallOptions {
  /** Limits the reading to what the user asked for (at most 1,000 characters). */
  request?: string;
}

export interface AssistantPhotoReading {
  reply: string;
  evidence: string;
  needsAssistant: boolean;
}

export type BalanceProbe =
  | { ok: true; isAvailable: boolean; totalBalance: string; currency: string }
  | { ok: false; error: string };

interface Completion {
  choices?: { message?: { content?: unknown }; finish_reason?: unknown }[];
  _vellaCorTaskError?: unknown;
}

type JsonObject = Record<string, unknown>;

const fail = (code: string, status = 0) => new DesktopCloudError(code, status);
const isObject = (value: unknown): value is JsonObject =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** The account a call started with; `check` ends the call once it changed or consent went. */
export function startCall(cloud: AiHost, signal: AbortSignal | undefined) {
  requireAI(cloud);
  const epoch = cloud.epoch;
  const owner = cloud.store.getSnapshot().data.owner;
  const check = () => {
    cloud.ensure(epoch, owner);
    requireAI(cloud);
    if (signal?.aborted) throw fail("accountChanged");
  };
  check();
  return { owner, check };
}

function postAi<T>(
  cloud: AiHost,
  name: string,
  body: JsonObject,
  timeout: number,
  signal?: AbortSignal,
): Promise<T> {
  return cloud.request<T>(`/functions/v1/${name}`, {
    method: "POST",
    body,
    headers: CONSENT_HEADER,
    timeout,
    signal,
  });
}

/** Standard base64, converted in slices so no call gets more arguments than allowed. */
export function base64Of(bytes: Uint8Array): string {
  let binary = "";
  for (let at = 0; at < bytes.length; at += 8192) {
    binary += String.fromCharCode(...bytes.subarray(at, at + 8192));
  }
  return btoa(binary);
}

function systemMessages(prompt: string): SystemMessage[] {
  try {
    return splitSystemPrompt(prompt);
  } catch {
    throw fail("invalid");
  }
}

function extractionPrompt(cloud: AiHost, owner: string, locale: string, photo: boolean, text = "") {
  const account = cloud.store.getSnapshot().data.accounts[owner];
  const { categories, categoryParents } = account
    ? accountCategories(account)
    : { categories: [], categoryParents: {} };
  return buildExtractionPrompt(
    locale,
    categories,
    new Date(cloud.now()),
    photo ? "photo" : "voice",
    categoryParents,
    photo ? PHOTO_SOURCE_PROMPT : "",
    text,
  );
}

/** One chat completion through the backend; the model's JSON value. */
export async function deepseekRaw(
  cloud: AiHost,
  body: JsonObject,
  signal?: AbortSignal,
): Promise<{ parsed: unknown }> {
  requireAI(cloud);
  const reply = await postAi<Completion | null>(
    cloud,
    "deepseek-proxy",
    body,
    CHAT_TIMEOUT_MS,
    signal,
  );
  requireAI(cloud);
  const choice = reply?.choices?.[0];
  const content = choice?.message?.content;
  if (typeof content !== "string" || !content.trim() || choice?.finish_reason === "length")
    throw fail("format");
  return { parsed: parseModelJson(content) };
}

export async function deepseek(cloud: AiHost, body: JsonObject, signal?: AbortSignal) {
  return (await deepseekRaw(cloud, body, signal)).parsed;
}

/** The tasks a text proposes, in the model's order; an answer without tasks is an empty list. */
export async function extractText(
  cloud: AiHost,
  text: string,
  locale: string,
  options: AiCallOptions = {},
): Promise<Task[]> {
  if (!text.trim() || text.length > TEXT_LIMIT) throw fail("invalid");
  const { owner, check } = startCall(cloud, options.signal);
  const messages = [
    ...systemMessages(extractionPrompt(cloud, owner, locale, false, text)),
    { role: "user", content: text },
  ];
  check();
  const parsed = await deepseek(
    cloud,
    {
      messages,
      temperature: 0.2,
      maxTokens: 3000,
      responseFormat: "json_object",
      taskExtraction: "single",
    },
    options.signal,
  );
  check();
  return importAiTasks(parsed);
}

interface ChatReading {
  caption: string;
  history: ChatMessage[];
}

async function fileBytes(file: Blob): Promise<Uint8Array> {
  return new Uint8Array(await file.arrayBuffer());
}

/** Reads a photo through the backend; the reply's content object. */
export async function readPhoto(
  cloud: AiHost,
  file: Blob,
  locale: string,
  signal?: AbortSignal,
  chat?: ChatReading,
  requestText?: string,
): Promise<JsonObject> {
  const { owner, check } = startCall(cloud, signal);
  if (!PHOTO_TYPES.includes(file.type) || file.size < 1 || file.size > PHOTO_LIMIT_BYTES)
    throw fail("invalid");
  const bytes = await fileBytes(file);
  check();
  let userText = PHOTO_REQUEST;
  if (requestText !== undefined)
    userText += `\nLimit extraction to this request: ${JSON.stringify(requestText)}`;
  const body: JsonObject = {
    mimeType: file.type,
    imageBase64: base64Of(bytes),
    messages: [
      ...systemMessages(extractionPrompt(cloud, owner, locale, true)),
      { role: "user", content: userText },
    ],
    temperature: 0.2,
    maxTokens: 6000,
    responseFormat: "json_object",
    taskExtraction: chat ? "dorvo-photo" : "photo",
  };
  if (chat) {
    if (chat.caption) body.photoCaption = chat.caption;
    body.photoHistory = photoHistory(chat.history);
  }
  const reply = await postAi<Completion | null>(
    cloud,
    "gemini-proxy",
    body,
    PHOTO_TIMEOUT_MS,
    signal,
  );
  check();
  const choice = reply?.choices?.[0];
  const content = choice?.message?.content;
  if (
    !reply ||
    reply._vellaCorTaskError ||
    choice?.finish_reason !== "stop" ||
    typeof content !== "string"
  )
    throw fail("format");
  try {
    const parsed = parseModelJson(chat ? content : checkTimetableGrid(content, locale));
    return isObject(parsed) ? parsed : {};
  } catch {
    throw fail("format");
  }
}

/** The tasks a photo proposes; a photo with nothing to do answers an empty list. */
export async function extractPhoto(
  cloud: AiHost,
  file: Blob,
  locale: string,
  options: PhotoCallOptions = {},
): Promise<Task[]> {
  if (options.request !== undefined && options.request.length > REQUEST_TEXT_LIMIT)
    throw fail("invalid");
  const reading = await readPhoto(cloud, file, locale, options.signal, undefined, options.request);
  const tasks = reading.tasks;
  if (!Array.isArray(tasks) || tasks.length > MAX_PHOTO_TASKS) throw fail("format");
  for (const entry of tasks) {
    if (isObject(entry) && typeof entry.note === "string" && entry.note.length > MAX_NOTE)
      throw fail("format");
  }
  return importAiTasks({ tasks });
}

/** The photo model's answer for the chat, with the evidence the assistant may act on. */
export async function readAssistantPhoto(
  cloud: AiHost,
  file: Blob,
  caption: string,
  history: ChatMessage[],
  locale: string,
  signal?: AbortSignal,
): Promise<AssistantPhotoReading> {
  if (caption.length > REQUEST_TEXT_LIMIT) throw fail("invalid");
  const reading = await readPhoto(cloud, file, locale, signal, { caption, history });
  const chat = reading.photoChat;
  if (
    !isObject(chat) ||
    typeof chat.reply !== "string" ||
    !chat.reply.trim() ||
    typeof chat.evidence !== "string" ||
    !chat.evidence.trim() ||
    typeof chat.needsAssistant !== "boolean"
  )
    throw fail("format");
  const textOf = (value: unknown) => (typeof value === "string" ? value : "");
  return {
    reply: chat.reply.trim(),
    evidence: packPhotoEvidence(chat.evidence, textOf(reading.fullText), textOf(reading.layout)),
    needsAssistant:
      caption !== "" && !photoReplySuffices(caption, { needsAssistant: chat.needsAssistant }),
  };
}

/** The text of a recorded 16 kHz WAV clip, as the backend sent it. */
export async function transcribeVoice(
  cloud: AiHost,
  clip: Blob,
  locale: string,
  options: AiCallOptions = {},
): Promise<string> {
  const { check } = startCall(cloud, options.signal);
  if (clip.size < 1 || clip.size > VOICE_LIMIT_BYTES) throw fail("invalid");
  const bytes = await fileBytes(clip);
  check();
  const reply = await postAi<{ text?: unknown } | null>(
    cloud,
    "tencent-asr",
    { audio: base64Of(bytes), format: "wav", sampleRate: 16000, locale },
    TRANSCRIPTION_TIMEOUT_MS,
    options.signal,
  );
  check();
  const text = reply?.text;
  if (typeof text !== "string" || !text.trim()) throw fail("format");
  return text;
}

/**
 * A call to the provider with the user's own key, outside the backend. It has its own time
 * limit, and withdrawing consent or signing out ends it like a backend request.
 */
async function directFetch(
  cloud: AiHost,
  url: string,
  init: RequestInit,
  timeout: number,
  consented: boolean,
): Promise<Response> {
  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort();
  }, timeout);
  cloud.controllers.add(controller);
  if (consented) cloud.aiControllers.add(controller);
  try {
    return await cloud.fetcher(url, { ...init, signal: controller.signal });
  } catch {
    if (cloud.consentRevoked.has(controller)) throw fail("consent");
    if (timedOut) throw fail("timeout");
    if (controller.signal.aborted) throw fail("accountChanged");
    throw fail("network");
  } finally {
    clearTimeout(timer);
    cloud.controllers.delete(controller);
    cloud.aiControllers.delete(controller);
  }
}

function firstContent(reply: unknown): string {
  const content = (reply as Completion | null)?.choices?.[0]?.message?.content;
  return typeof content === "string" ? content.trim() : "";
}

/** A short weekly reflection; with an own key (given or stored) the provider is asked directly. */
export async function askWeeklyPortrait(
  cloud: AiHost,
  prompt: string,
  ownKey?: string | null,
): Promise<string> {
  const body = {
    model: "deepseek-chat",
    messages: [
      { role: "system", content: PORTRAIT_SYSTEM },
      { role: "user", content: prompt },
    ],
    temperature: 0.7,
    max_tokens: 700,
  };
  const given = typeof ownKey === "string" && ownKey.trim() ? ownKey : null;
  const key = (given ?? (await cloud.readOwnKey().catch(() => null)))?.trim();
  // The prompt carries the user's data, so consent covers this path too.
  const { check } = startCall(cloud, undefined);
  if (!key) {
    const reply = await postAi(cloud, "deepseek-proxy", body, PORTRAIT_TIMEOUT_MS);
    check();
    return firstContent(reply);
  }
  const reply = await directFetch(
    cloud,
    `${cloud.ownKeyApi}/chat/completions`,
    {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: `Bearer ${key}` },
      body: JSON.stringify(body),
    },
    PORTRAIT_TIMEOUT_MS,
    true,
  );
  check();
  if (!reply.ok) throw fail("server", reply.status);
  let parsed: unknown = null;
  try {
    parsed = await reply.json();
  } catch {
    parsed = null;
  }
  check();
  return firstContent(parsed);
}

/** Whether the user's own key works and what is left on it; never throws. */
export async function probeDeepSeekBalance(cloud: AiHost, key: string): Promise<BalanceProbe> {
  const trimmed = key.trim();
  if (!trimmed) return { ok: false, error: "Missing API key" };
  try {
    const reply = await directFetch(
      cloud,
      `${cloud.ownKeyApi}/user/balance`,
      { method: "GET", headers: { Authorization: `Bearer ${trimmed}` } },
      BALANCE_TIMEOUT_MS,
      false,
    );
    if (!reply.ok) return { ok: false, error: `HTTP ${reply.status}` };
    const data = (await reply.json()) as JsonObject | null;
    const info = Array.isArray(data?.balance_infos)
      ? (data.balance_infos[0] as JsonObject)
      : undefined;
    return {
      ok: true,
      isAvailable: Boolean(data?.is_available),
      totalBalance: String(info?.total_balance ?? "0"),
      currency: String(info?.currency ?? "USD"),
    };
  } catch (error) {
    const message =
      error instanceof Error && !(error instanceof DesktopCloudError) ? error.message : "";
    return { ok: false, error: message || "Network error" };
  }
}
