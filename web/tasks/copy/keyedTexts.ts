// Keyed locale texts with the hand-written English, Traditional and Simplified Chinese texts
// as their fallbacks, for keys the locale tables do not hold yet.
import { translate } from "../../shell/localisation";

/** The texts of one set of keys in the three hand-written languages. */
export interface KeyedTexts {
  english: Record<string, string>;
  traditional: Record<string, string>;
  simplified: Record<string, string>;
}

/** The locale text of a key, or the key itself when there is none. */
export type TextLookup = (key: string) => string;

function tableFor(locale: string, texts: KeyedTexts): Record<string, string> {
  const lower = locale.toLowerCase();
  if (lower.startsWith("zh-cn") || lower.startsWith("zh-sg")) return texts.simplified;
  if (lower.startsWith("zh")) return texts.traditional;
  return texts.english;
}

export function keyedLookup(locale: string, texts: KeyedTexts): TextLookup {
  const table = tableFor(locale, texts);
  return (key) => translate(locale, key, table[key] ?? key);
}
