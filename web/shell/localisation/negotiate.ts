import { SUPPORTED_LOCALES } from "./locales";

// The region a bare language stands for when it has no table of its own.
const DEFAULT_REGIONS: Readonly<Record<string, string>> = {
  fr: "fr-FR",
  es: "es-ES",
  pt: "pt-BR",
};

function chineseLocale(subtags: string[]): string {
  const has = (...names: string[]) => names.some((name) => subtags.includes(name));
  if (has("hans", "cn", "sg")) return "zh-CN";
  if (has("hk")) return "zh-HK";
  if (has("mo")) return "zh-MO";
  return "zh-TW";
}

// A supported locale for the user's preferred language tags, best first; "en" when none
// of them has one.
export function negotiateLocale(tags: readonly string[]): string {
  const byLowerCase = new Map(SUPPORTED_LOCALES.map((code) => [code.toLowerCase(), code]));
  for (const raw of tags) {
    const tag = raw.trim().replaceAll("_", "-").toLowerCase();
    if (!tag) continue;
    const [primary, ...subtags] = tag.split("-");
    if (primary === "zh") return chineseLocale(subtags);
    const whole = byLowerCase.get(tag);
    if (whole) return whole;
    const language = primary === "nb" || primary === "nn" ? "no" : primary;
    const match =
      byLowerCase.get(language) ??
      (Object.hasOwn(DEFAULT_REGIONS, language) ? DEFAULT_REGIONS[language] : undefined) ??
      SUPPORTED_LOCALES.find((code) => code.startsWith(`${language}-`));
    if (match) return match;
  }
  return "en";
}

// The browser's preferred languages, or its one language when it lists none.
export function preferredLanguages(): string[] {
  if (typeof navigator === "undefined") return [];
  return navigator.languages?.length ? [...navigator.languages] : [navigator.language];
}
