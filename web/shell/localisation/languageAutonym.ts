// A language's name in that language, for the language picker ("de" → "Deutsch").
export function languageAutonym(code: string): string {
  try {
    return new Intl.DisplayNames([code], { type: "language" }).of(code) || code;
  } catch {
    return code;
  }
}
