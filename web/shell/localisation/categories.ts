import { translate } from "./locales";

// The built-in categories, stored in the workspace under their Traditional Chinese names.
export const BUILTIN_CATEGORY_KEYS: Readonly<Record<string, string>> = {
  生活: "categories.life",
  健康: "categories.health",
  未分類: "categories.uncategorized",
  學業: "categories.academic",
  工作: "categories.work",
  成長: "categories.growth",
};

// The name shown for a stored category name; the user's own names show as they are.
export function categoryLabel(locale: string, stored: string): string {
  const key = Object.hasOwn(BUILTIN_CATEGORY_KEYS, stored) ? BUILTIN_CATEGORY_KEYS[stored] : null;
  return key ? translate(locale, key, stored) : stored;
}

// The stored name for a shown name: typing the shown name of a built-in category gives
// the built-in category.
export function categoryFromLabel(locale: string, label: string): string {
  const builtIn = Object.keys(BUILTIN_CATEGORY_KEYS).find(
    (stored) => stored !== label && categoryLabel(locale, stored) === label,
  );
  return builtIn ?? label;
}
