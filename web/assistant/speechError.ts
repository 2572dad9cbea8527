// Errors of voice input, and the message (with the system settings page that can help)
// shown for them.
import type { TaskCopy } from "../tasks/copy/buildTaskCopy";

export type SpeechErrorCode =
  | "microphone"
  | "noSpeech"
  | "privacy"
  | "languageMissing"
  | "language"
  | "network"
  | "unavailable";

export type SpeechSettingsPage = "privacy" | "language";

export class SpeechError extends Error {
  constructor(
    readonly code: SpeechErrorCode,
    readonly language?: string,
  ) {
    super(code);
    this.name = "SpeechError";
  }
}

const NATIVE_CODES = new Set<SpeechErrorCode>([
  "microphone",
  "noSpeech",
  "privacy",
  "language",
  "network",
  "unavailable",
]);
const LANGUAGE_MISSING = "language_missing:";

/** The dictation service's rejection as a SpeechError; anything unknown is "unavailable". */
export function toSpeechError(rejection: unknown): SpeechError {
  const text = typeof rejection === "string" ? rejection : "";
  if (text.startsWith(LANGUAGE_MISSING)) {
    return new SpeechError("languageMissing", text.slice(LANGUAGE_MISSING.length));
  }
  if (NATIVE_CODES.has(text as SpeechErrorCode)) return new SpeechError(text as SpeechErrorCode);
  return new SpeechError("unavailable");
}

const MICROPHONE_ERRORS = new Set([
  "NotAllowedError",
  "NotFoundError",
  "NotReadableError",
  "SecurityError",
]);

/** A refused or missing microphone, from dictation or from the browser. */
export function isMicrophoneError(error: unknown): boolean {
  if (error instanceof SpeechError) return error.code === "microphone";
  const name = typeof error === "object" && error !== null ? (error as Error).name : undefined;
  return typeof name === "string" && MICROPHONE_ERRORS.has(name);
}

function languageName(tag: string | undefined, locale: string): string {
  if (!tag) return "";
  try {
    return new Intl.DisplayNames([locale], { type: "language" }).of(tag) ?? tag;
  } catch {
    return tag;
  }
}

type SpeechCopy = Pick<
  TaskCopy,
  "micDenied" | "speechPrivacy" | "speechLanguage" | "speechNetwork" | "noSpeech"
>;

export interface SpeechErrorMessage {
  message: string;
  settings?: SpeechSettingsPage;
}

/** The message for a voice input error, or null for errors that are not about speech. */
export function speechErrorMessage(
  error: unknown,
  copy: SpeechCopy,
  locale: string,
): SpeechErrorMessage | null {
  if (isMicrophoneError(error)) return { message: copy.micDenied };
  if (!(error instanceof SpeechError)) return null;
  switch (error.code) {
    case "privacy":
      return { message: copy.speechPrivacy, settings: "privacy" };
    case "languageMissing":
      return {
        message: copy.speechLanguage.replace("{language}", languageName(error.language, locale)),
        settings: "language",
      };
    case "network":
      return { message: copy.speechNetwork };
    default:
      return { message: copy.noSpeech };
  }
}
