// The text the assistant page's error line shows for a failure: a dictation error with the
// system settings page that can help, else the cloud copy of the error's code.
import { cloudErrorText } from "../../cloud/cloudErrorText";
import { buildTaskCopy } from "../../tasks/copy/buildTaskCopy";
import { speechErrorMessage, type SpeechSettingsPage } from "../speechError";

export interface ErrorLine {
  text: string;
  settings?: SpeechSettingsPage;
}

export function errorLine(error: unknown, locale: string): ErrorLine {
  const speech = speechErrorMessage(error, buildTaskCopy(locale), locale);
  if (speech) return { text: speech.message, settings: speech.settings };
  return { text: cloudErrorText(locale, error) };
}
