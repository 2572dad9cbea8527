// Transcription of a recorded clip: a 16 kHz, 16-bit mono WAV in base64 with the language tag
// it was spoken in. With a speech provider configured the clip goes there; without one it is
// recognized on this computer by Debian's offline recognizer (pocketsphinx with its US English
// model), which refuses other languages.
import { execFile } from "node:child_process";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { ApiError } from "./http.js";
import { forwardClip, type SpeechSettings } from "./speechRelay.js";

const MAX_CLIP_BYTES = 3_145_728;
const TIMEOUT_MS = 60_000;
/** At most this many recognizers run at once; the others wait their turn. */
const PARALLEL = 2;

const fail = (status: number, error: string, message: string) =>
  new ApiError(status, { ok: false, error, message });

let running = 0;
const waiting: (() => void)[] = [];

async function inTurn<T>(work: () => Promise<T>): Promise<T> {
  if (running >= PARALLEL) await new Promise<void>((resolve) => waiting.push(resolve));
  running += 1;
  try {
    return await work();
  } finally {
    running -= 1;
    waiting.shift()?.();
  }
}

/** Checks the RIFF header: PCM, one channel, 16 bits, 16,000 samples a second. */
export function isRecognizableWav(clip: Buffer): boolean {
  if (
    clip.length < 44 ||
    clip.toString("ascii", 0, 4) !== "RIFF" ||
    clip.toString("ascii", 8, 12) !== "WAVE"
  )
    return false;
  for (let at = 12; at + 8 <= clip.length;) {
    const id = clip.toString("ascii", at, at + 4);
    const size = clip.readUInt32LE(at + 4);
    if (id === "fmt " && at + 24 <= clip.length) {
      return (
        clip.readUInt16LE(at + 8) === 1 &&
        clip.readUInt16LE(at + 10) === 1 &&
        clip.readUInt32LE(at + 12) === 16000 &&
        clip.readUInt16LE(at + 22) === 16
      );
    }
    at += 8 + size + (size % 2);
  }
  return false;
}

/** A language tag such as en-US or zh-TW (at most 35 characters). */
const LANGUAGE_TAG = /^[A-Za-z]{2,8}([-_][A-Za-z0-9]{1,8})*$/;

export async function transcribe(
  speech: SpeechSettings,
  body: Record<string, unknown>,
  signal: AbortSignal,
): Promise<{ text: string }> {
  const locale = typeof body.locale === "string" ? body.locale : "";
  if (locale.length > 35 || !LANGUAGE_TAG.test(locale))
    throw fail(400, "invalid_request", "locale must be a language tag such as en-US");
  if (!speech.baseUrl && !/^en([-_]|$)/i.test(locale))
    throw fail(422, "language", "Transcription of this language is not supported");
  if (body.format !== "wav" || Number(body.sampleRate) !== 16000)
    throw fail(400, "invalid_request", "The clip must be a 16 kHz WAV");
  const audio = typeof body.audio === "string" ? body.audio : "";
  const clip = /^[A-Za-z0-9+/]+={0,2}$/.test(audio)
    ? Buffer.from(audio, "base64")
    : Buffer.alloc(0);
  if (clip.length < 1 || clip.length > MAX_CLIP_BYTES || !isRecognizableWav(clip))
    throw fail(
      400,
      "invalid_request",
      "The clip must be a 16 kHz, 16-bit mono WAV of at most 3 MiB",
    );
  if (speech.baseUrl) return forwardClip(speech, clip, locale, signal);
  return recognize(clip);
}

/** The clip's words as the offline recognizer hears them, joined by spaces. */
function recognize(clip: Buffer): Promise<{ text: string }> {
  return inTurn(async () => {
    const folder = await mkdtemp(join(tmpdir(), "vellacor-asr-"));
    try {
      const file = join(folder, "clip.wav");
      await writeFile(file, clip);
      const text = await new Promise<string>((resolve, reject) =>
        execFile(
          "pocketsphinx_continuous",
          ["-infile", file, "-logfn", "/dev/null"],
          { timeout: TIMEOUT_MS, maxBuffer: 1024 * 1024 },
          (error, stdout) => (error ? reject(error) : resolve(stdout)),
        ),
      ).catch(() => {
        throw fail(503, "recognizer_unavailable", "The speech recognizer could not run");
      });
      return {
        text: text
          .split("\n")
          .map((line) => line.trim())
          .filter(Boolean)
          .join(" "),
      };
    } finally {
      await rm(folder, { recursive: true, force: true });
    }
  });
}
