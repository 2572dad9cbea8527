// The friends page's texts: the cloud copy by key, and locale-table texts under dotted keys
// with an inline Traditional Chinese and English fallback.
import { cloudText, type CloudTextKey } from "../cloud/cloudText";
import { chineseTextTag, translate } from "../shell/localisation";

export interface FriendsTexts {
  copy(key: CloudTextKey): string;
  /** A locale-table text; `zh` is the Traditional fallback (converted for Simplified locales). */
  keyed(key: string, zh: string, english: string): string;
  /** A locale-table text whose fallback is English in every locale. */
  english(key: string, english: string): string;
  zh: ReturnType<typeof chineseTextTag>;
}

export function friendsTexts(locale: string): FriendsTexts {
  const chinese = locale.startsWith("zh");
  return {
    copy: (key) => cloudText(locale, key),
    keyed: (key, zh, english) => translate(locale, key, chinese ? zh : english),
    english: (key, english) => translate(locale, key, english),
    zh: chineseTextTag(locale),
  };
}
