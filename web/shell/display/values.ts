// How stored values read on screen: days as the locale writes them, numbers rounded for
// reading, amounts with their currency. Stored values and exported files keep their own forms.

const DAY_KEY = /^(\d{4})-(\d{2})-(\d{2})$/;

/**
 * A day key ("2026-12-16") as the locale writes it: month and day, with the year when it is
 * not the current one (or when asked). Anything that is not a day key is returned as it is.
 */
export function displayDay(
  day: string,
  locale: string,
  options: { withYear?: boolean; weekday?: boolean; now?: Date } = {},
): string {
  const match = DAY_KEY.exec(day);
  if (!match) return day;
  const [year, month, date] = match.slice(1).map(Number);
  const noon = new Date(year, month - 1, date, 12);
  if (noon.getMonth() !== month - 1) return day;
  const thisYear = (options.now ?? new Date()).getFullYear();
  return noon.toLocaleDateString(locale, {
    month: "short",
    day: "numeric",
    ...(options.withYear || year !== thisYear ? { year: "numeric" } : {}),
    ...(options.weekday ? { weekday: "short" } : {}),
  });
}

/** A number rounded for reading (at most `digits` decimals, one by default), grouped. */
export function displayNumber(value: number, locale: string, digits = 1): string {
  if (!Number.isFinite(value)) return "—";
  return value.toLocaleString(locale, { maximumFractionDigits: digits });
}

/**
 * An amount in major units with its currency sign, as the locale writes money; `digits`
 * fixes the decimals (0 for an estimate in whole units), else the currency's own.
 */
export function displayAmount(
  value: number,
  currency: string,
  locale: string,
  digits?: number,
): string {
  if (!Number.isFinite(value)) return "—";
  try {
    return value.toLocaleString(locale, {
      style: "currency",
      currency,
      ...(digits === undefined
        ? {}
        : { minimumFractionDigits: digits, maximumFractionDigits: digits }),
    });
  } catch {
    return `${displayNumber(value, locale, 2)} ${currency}`;
  }
}
