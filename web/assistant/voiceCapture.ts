// Voice input of the assistant and the task editor: native dictation inside the desktop
// shell, in a fixed order of modes, and otherwise (or when dictation has no recognizer for
// the language) a recording in the page that the cloud transcribes.
import * as bridge from "../shell/bridge";
import { startBrowserRecording, type BrowserRecorder } from "./browserRecording";
import { SpeechError, toSpeechError, type SpeechErrorCode } from "./speechError";

/** Codes after which an online start outside macOS goes on to the next mode. */
export const SPEECH_ONLINE_FALLBACK_CODES: readonly SpeechErrorCode[] = [
  "language",
  "network",
  "unavailable",
];
/** Codes after which an offline start goes on to the next mode. */
export const SPEECH_OFFLINE_FALLBACK_CODES: readonly SpeechErrorCode[] = [
  "language",
  "unavailable",
];
/** Codes after which the macOS start goes on to the browser recording. */
export const SPEECH_MAC_FALLBACK_CODES: readonly SpeechErrorCode[] = ["language", "unavailable"];
/** Online dictation rests this long after a network failure (outside macOS). */
export const SPEECH_ONLINE_BACKOFF_MS = 600_000;

export interface VoiceSession {
  /** Ends the recording and answers its text, never empty. */
  finish(signal?: AbortSignal): Promise<string>;
  /** Discards the recording; never fails. */
  cancel(): void;
}

export type Transcribe = (audio: Blob, signal?: AbortSignal) => Promise<string>;

/** What voice capture needs of the desktop bridge, the clock and the microphone. */
export interface VoiceCaptureDeps {
  isDesktop: boolean;
  isMacOS: boolean;
  speechStart(locale: string, mode: string): Promise<number>;
  speechStop(session: number): Promise<string[]>;
  speechCancel(session: number): Promise<unknown>;
  now(): number;
  record(isActive: () => boolean): Promise<BrowserRecorder | null>;
}

/** Joins phrases with no separator in Chinese, Japanese and Cantonese, else with a space. */
export function joinPhrases(locale: string, phrases: readonly string[]): string {
  const separator = /^(zh|ja|yue)/i.test(locale) ? "" : " ";
  return phrases
    .map((phrase) => phrase.trim())
    .filter((phrase) => phrase !== "")
    .join(separator);
}

export type StartVoiceSession = (
  locale: string,
  isActive: () => boolean,
  transcribe: Transcribe,
) => Promise<VoiceSession | null>;

/** A voice capture with its own back-off state (one per page). */
export function createVoiceCapture(deps: VoiceCaptureDeps): StartVoiceSession {
  // Online dictation outside macOS is skipped until this time (ms since the epoch).
  let speechOnlineRetryAt = 0;
  const backOff = () => {
    speechOnlineRetryAt = deps.now() + SPEECH_ONLINE_BACKOFF_MS;
  };

  const cancelDictation = (session: number) => {
    deps.speechCancel(session).catch(() => {});
  };

  const desktopDictation = (locale: string, online: boolean, session: number): VoiceSession => ({
    async finish() {
      let phrases: string[];
      try {
        phrases = await deps.speechStop(session);
      } catch (rejection) {
        const error = toSpeechError(rejection);
        if (online && error.code === "network") backOff();
        throw error;
      }
      const text = joinPhrases(locale, phrases);
      if (text === "") throw new SpeechError("noSpeech");
      return text;
    },
    cancel: () => cancelDictation(session),
  });

  const modes = (): string[] => {
    if (deps.isMacOS) return ["online"];
    return deps.now() >= speechOnlineRetryAt ? ["online", "offline"] : ["offline"];
  };

  return async (locale, isActive, transcribe) => {
    if (deps.isDesktop) {
      for (const mode of modes()) {
        const online = !deps.isMacOS && mode === "online";
        let session: number;
        try {
          session = await deps.speechStart(locale, mode);
        } catch (rejection) {
          if (rejection === "cancelled") return null;
          const error = toSpeechError(rejection);
          const fallback = deps.isMacOS
            ? SPEECH_MAC_FALLBACK_CODES
            : online
              ? SPEECH_ONLINE_FALLBACK_CODES
              : SPEECH_OFFLINE_FALLBACK_CODES;
          if (!fallback.includes(error.code)) throw error;
          if (online && error.code === "network") backOff();
          if (!isActive()) return null;
          continue;
        }
        if (isActive()) return desktopDictation(locale, online, session);
        cancelDictation(session);
        return null;
      }
    }
    const recorder = await deps.record(isActive);
    if (!recorder) return null;
    return {
      finish: async (signal) => transcribe(recorder.finish(), signal),
      cancel: () => recorder.cancel(),
    };
  };
}

/** The page's voice capture through the desktop bridge and the browser's microphone. */
export const startVoiceSession: StartVoiceSession = createVoiceCapture({
  isDesktop: bridge.isDesktop,
  isMacOS: bridge.isMacOS,
  speechStart: bridge.speechStart,
  speechStop: bridge.speechStop,
  speechCancel: bridge.speechCancel,
  now: () => Date.now(),
  record: (isActive) => startBrowserRecording(isActive),
});
