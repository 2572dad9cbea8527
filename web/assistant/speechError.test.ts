import { describe, expect, it } from "vitest";
import { ENGLISH_COPY, ENGLISH_LINUX } from "../tasks/copy/taskCopyEnglish";
import { TRADITIONAL_COPY, TRADITIONAL_LINUX } from "../tasks/copy/taskCopyTraditional";
import { SpeechError, speechErrorMessage, toSpeechError } from "./speechError";

const copy = {
  micDenied: "mic",
  speechPrivacy: "privacy",
  speechLanguage: "no {language} here",
  speechNetwork: "network",
  noSpeech: "nothing",
};

describe("speechErrorMessage", () => {
  it.each([
    [new SpeechError("microphone"), { message: "mic" }],
    [new DOMException("x", "NotAllowedError"), { message: "mic" }],
    [Object.assign(new Error("x"), { name: "SecurityError" }), { message: "mic" }],
    [new SpeechError("privacy"), { message: "privacy", settings: "privacy" }],
    [
      new SpeechError("languageMissing", "fr-FR"),
      { message: "no French (France) here", settings: "language" },
    ],
    [new SpeechError("languageMissing"), { message: "no  here", settings: "language" }],
    [new SpeechError("network"), { message: "network" }],
    [new SpeechError("unavailable"), { message: "nothing" }],
    [new SpeechError("language"), { message: "nothing" }],
    [new Error("timeout"), null],
    ["noSpeech", null],
  ])("%s", (error, expected) => {
    expect(speechErrorMessage(error, copy, "en")).toEqual(expected);
  });
});

describe("toSpeechError", () => {
  it.each([
    ["microphone", "microphone", undefined],
    ["noSpeech", "noSpeech", undefined],
    ["privacy", "privacy", undefined],
    ["language", "language", undefined],
    ["network", "network", undefined],
    ["unavailable", "unavailable", undefined],
    ["language_missing:fr-FR", "languageMissing", "fr-FR"],
    ["language_missing:", "languageMissing", ""],
    ["cancelled", "unavailable", undefined],
    ["Network", "unavailable", undefined],
    [new Error("network"), "unavailable", undefined],
    [null, "unavailable", undefined],
  ])("%s", (rejection, code, language) => {
    const error = toSpeechError(rejection);
    expect(error).toBeInstanceOf(SpeechError);
    expect(error.name).toBe("SpeechError");
    expect(error.message).toBe(code);
    expect([error.code, error.language]).toEqual([code, language]);
  });
});

describe("speechErrorMessage in the Linux shell", () => {
  const english = { ...ENGLISH_COPY, ...ENGLISH_LINUX };
  const traditional = { ...TRADITIONAL_COPY, ...TRADITIONAL_LINUX };

  it.each([
    [english, "en", new SpeechError("microphone"), ENGLISH_LINUX.micDenied, undefined],
    [english, "en", new DOMException("x", "NotFoundError"), ENGLISH_LINUX.micDenied, undefined],
    [
      english,
      "en",
      new SpeechError("languageMissing", "fr-FR"),
      "This computer has no French (France) speech recognition. Type the task instead, or record a voice memo.",
      "language",
    ],
    [english, "en", new SpeechError("network"), ENGLISH_LINUX.speechNetwork, undefined],
    [english, "en", new SpeechError("language"), ENGLISH_COPY.noSpeech, undefined],
    [traditional, "zh-TW", new SpeechError("privacy"), TRADITIONAL_LINUX.speechPrivacy, "privacy"],
    [
      traditional,
      "zh-TW",
      new SpeechError("languageMissing", "fr"),
      "這台電腦沒有法文語音辨識。請直接輸入任務，或錄製語音備忘。",
      "language",
    ],
  ])("%#", (copy, locale, error, message, settings) => {
    const shown = speechErrorMessage(error, copy, locale);
    expect(shown).toEqual(settings ? { message, settings } : { message });
    expect(shown?.message).not.toMatch(/macOS|Apple|Windows|System Settings/);
  });
});
