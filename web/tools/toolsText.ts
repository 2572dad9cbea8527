// The tools page's texts: the Traditional Chinese text (shown in Simplified Chinese for
// Simplified locales) or the English one.
import { toSimplifiedChinese } from "../shell/localisation";

export type PickText = (chinese: string, english: string) => string;

export function pickText(locale: string): PickText {
  return locale.startsWith("zh")
    ? (chinese) => toSimplifiedChinese(locale, chinese)
    : (_, english) => english;
}
