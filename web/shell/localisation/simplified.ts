import phrases from "./simplifiedPhrases.json";

// The Simplified Chinese form of each static piece of inline Traditional text, generated
// from the page sources (scripts/generate-simplified-phrases.mjs).
const PHRASES = new Map<string, string>(Object.entries(phrases));

export function isSimplifiedLocale(code: string): boolean {
  const lower = code.toLowerCase();
  return lower.startsWith("zh-cn") || lower.startsWith("zh-sg") || lower.startsWith("zh-hans");
}

// The whole piece is looked up; a piece without a row stays as it is.
export function toSimplifiedChinese(locale: string, text: string): string {
  return isSimplifiedLocale(locale) ? (PHRASES.get(text) ?? text) : text;
}

// The template tag for inline Traditional texts. Pages bind it to a constant named `zh`,
// which is how the phrase-table generator finds their pieces:
//   const zh = chineseTextTag(locale);
//   const label = isZh ? zh`顯示全部（${count}）` : `Show all (${count})`;
export function chineseTextTag(locale: string) {
  return (pieces: TemplateStringsArray, ...values: unknown[]): string =>
    pieces.reduce(
      (text, piece, index) =>
        text +
        toSimplifiedChinese(locale, piece) +
        (index < values.length ? String(values[index]) : ""),
      "",
    );
}
