// The capture texts that the locale tables hold under their own keys.
import { fillPlaceholders, translate } from "../../shell/localisation";
import type { TaskCopy } from "../copy/buildTaskCopy";

/** The longest title that text capture sends. */
export const MAX_CAPTURE_TEXT = 10_000;

export function textCaptureAction(locale: string): string {
  return translate(locale, "textCapture.action", "Parse text with AI");
}

export function textCaptureConsent(locale: string): string {
  return translate(locale, "textCapture.consentBody", "");
}

export function textCaptureLimit(locale: string): string {
  return fillPlaceholders(
    translate(
      locale,
      "textCapture.limit",
      "Parse up to {max} characters at a time. Please split longer text.",
    ),
    { max: "10,000" },
  );
}

export function textCaptureEmpty(locale: string, copy: TaskCopy): string {
  return translate(locale, "textCapture.emptyBody", copy.noSpeech);
}
