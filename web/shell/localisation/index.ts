// Localisation: keyed texts from the locale tables, with Traditional Chinese as the
// source of every lookup, and the Simplified Chinese form of inline Traditional texts.
export {
  SUPPORTED_LOCALES,
  isLocaleReady,
  loadLocale,
  localeVersion,
  subscribeLocales,
  translate,
} from "./locales";
export { useLocale } from "./useLocale";
export { negotiateLocale, preferredLanguages } from "./negotiate";
export { BUILTIN_CATEGORY_KEYS, categoryFromLabel, categoryLabel } from "./categories";
export { languageAutonym } from "./languageAutonym";
export { fillPlaceholders, pluralKey } from "./textForms";
export { chineseTextTag, isSimplifiedLocale, toSimplifiedChinese } from "./simplified";
