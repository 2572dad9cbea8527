import { describe, expect, it } from "vitest";
import { SpeechError, speechErrorMessage } from "./speechError";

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
