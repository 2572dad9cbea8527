// Plural forms are separate keys: the stem followed by One, Two, Few, Many or Other.
// The form follows the locale's plural rules; "zero" uses the Other form.
export function pluralKey(locale: string, stem: string, count: number): string {
  let category: Intl.LDMLPluralRule = "other";
  try {
    category = new Intl.PluralRules(locale).select(count);
  } catch {
    // A locale the platform does not know keeps the Other form.
  }
  const form = category === "zero" ? "other" : category;
  return stem + form[0].toUpperCase() + form.slice(1);
}

// Replaces every "{name}" in the text by its value.
export function fillPlaceholders(text: string, values: Readonly<Record<string, unknown>>): string {
  return Object.entries(values).reduce(
    (result, [name, value]) => result.replaceAll(`{${name}}`, String(value)),
    text,
  );
}
