import { languagePiece } from "./languagePiece";

export function isSimplifiedLocale(code: string): boolean {
  const lower = code.toLowerCase();
  return lower.startsWith("zh-cn") || lower.startsWith("zh-sg") || lower.startsWith("zh-hans");
}

// The Simplified Chinese form of each static piece of inline Traditional text, generated
// from the page sources (scripts/generate-simplified-phrases.mjs). Only Simplified Chinese
// locales need it, so it is fetched with their texts.
export const simplifiedPhrases = languagePiece(
  (code) => (isSimplifiedLocale(code) ? "zh-Hans" : null),
  {
    "zh-Hans": () =>
      import("./simplifiedPhrases.json").then(
        (module) => new Map<string, string>(Object.entries(module.default)),
      ),
  },
  new Map<string, string>(),
);

// The whole piece is looked up; a piece without a row stays as it is.
export function toSimplifiedChinese(locale: string, text: string): string {
  return isSimplifiedLocale(locale) ? (simplifiedPhrases.table(locale).get(text) ?? text) : text;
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
