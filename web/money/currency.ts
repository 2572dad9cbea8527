// Currencies of the money ledger: minor digits, reading and writing amounts in minor units,
// and conversion between currencies with built-in or custom exchange rates.

export const ZERO_DECIMAL_CURRENCIES = [
  "JPY",
  "KRW",
  "VND",
  "CLP",
  "ISK",
  "UGX",
  "PYG",
  "XAF",
  "XOF",
  "KMF",
  "RWF",
  "GNF",
  "BIF",
  "DJF",
  "VUV",
  "XPF",
] as const;

/** Units of each currency per US dollar. */
export const DEFAULT_USD_RATES: Readonly<Record<string, number>> = Object.freeze({
  USD: 1,
  CNY: 7.24,
  HKD: 7.78,
  MOP: 8.01,
  TWD: 32.4,
  JPY: 154,
  KRW: 1395,
  EUR: 0.94,
  GBP: 0.79,
  SGD: 1.34,
  AUD: 1.54,
  CAD: 1.4,
  NZD: 1.69,
  CHF: 0.88,
  SEK: 10.9,
  NOK: 11,
  DKK: 7.02,
  PLN: 4.08,
  CZK: 23.9,
  HUF: 386,
  RON: 4.69,
  TRY: 34.5,
  RUB: 100,
  UAH: 41.4,
  ILS: 3.72,
  AED: 3.67,
  SAR: 3.75,
  EGP: 49.5,
  THB: 34.6,
  MYR: 4.46,
  VND: 25400,
  IDR: 15900,
  PHP: 58.9,
  INR: 84.4,
  PKR: 278,
  BDT: 119.5,
  BRL: 5.8,
  MXN: 20.3,
  ARS: 1005,
  CLP: 975,
  COP: 4400,
  ZAR: 18.1,
  NGN: 1660,
});

export const CURRENCY_CHOICES = [
  "CNY",
  "HKD",
  "TWD",
  "MOP",
  "JPY",
  "USD",
  "EUR",
  "GBP",
  "KRW",
  "SGD",
  "AUD",
  "CAD",
] as const;

export const CURRENCY_MODES = ["separate", "budgetOnly", "all"] as const;
export type CurrencyMode = (typeof CURRENCY_MODES)[number];

export type ExchangeRates = Record<string, number>;

export interface ConversionOptions {
  currencyMode?: CurrencyMode;
  exchangeRates?: ExchangeRates;
}

const CODE_PATTERN = /^[A-Z]{3}$/;
const RATE_KEY_PATTERN = /^([A-Z]{3})_([A-Z]{3})$/;
const AMOUNT_PATTERN = /^(\d{1,12})(?:\.(\d{1,6}))?$/;
// Comma groups are accepted only as thousands groups: "12,34" is not twelve hundred.
const GROUPED_PATTERN = /^\d+(?:,\d{3})+(?:\.\d+)?$/;
const MAX_MAJOR = 1_000_000_000;

export function isCurrencyCode(value: unknown): value is string {
  return typeof value === "string" && CODE_PATTERN.test(value);
}

/** Upper-cases a text and gives it when it is a three-letter code. */
export function currencyCode(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const code = value.trim().toUpperCase();
  return CODE_PATTERN.test(code) ? code : null;
}

const digitsCache = new Map<string, number>();

export function currencyDigits(code: string): number {
  const cached = digitsCache.get(code);
  if (cached !== undefined) return cached;
  let digits: number | null = null;
  try {
    const reported = new Intl.NumberFormat("en", {
      style: "currency",
      currency: code,
    }).resolvedOptions().maximumFractionDigits;
    if (
      typeof reported === "number" &&
      Number.isInteger(reported) &&
      reported >= 0 &&
      reported <= 3
    )
      digits = reported;
  } catch {
    digits = null;
  }
  if (digits === null)
    digits = (ZERO_DECIMAL_CURRENCIES as readonly string[]).includes(code) ? 0 : 2;
  digitsCache.set(code, digits);
  return digits;
}

/** The largest amount of a currency in minor units: one billion major units. */
export function maxMinor(currency: string): number {
  return MAX_MAJOR * 10 ** currencyDigits(currency);
}

export function isValidMinor(amount: unknown, currency: string): amount is number {
  return (
    typeof amount === "number" &&
    Number.isSafeInteger(amount) &&
    amount > 0 &&
    amount <= maxMinor(currency)
  );
}

/** Reads a typed or given amount as positive minor units of the currency, or null. */
export function parseAmountMinor(value: unknown, currency: string): number | null {
  let text: string;
  if (typeof value === "number") {
    if (!Number.isFinite(value)) return null;
    text = String(value);
  } else if (typeof value === "string") {
    text = value.trim();
    if (text.includes(",")) {
      if (!GROUPED_PATTERN.test(text)) return null;
      text = text.replaceAll(",", "");
    }
  } else {
    return null;
  }
  const match = AMOUNT_PATTERN.exec(text);
  if (!match) return null;
  const digits = currencyDigits(currency);
  const fraction = (match[2] ?? "").replace(/0+$/, "");
  if (fraction.length > digits) return null;
  const minor = Number(match[1]) * 10 ** digits + Number(fraction.padEnd(digits, "0") || "0");
  return isValidMinor(minor, currency) ? minor : null;
}

export function minorToMajor(minor: number, currency: string): number {
  return minor / 10 ** currencyDigits(currency);
}

function fixedPoint(minor: number, currency: string): string {
  return minorToMajor(minor, currency).toFixed(currencyDigits(currency));
}

/** Plain decimal text without grouping or trailing zeros: 1250 at two digits is "12.5". */
export function formatAmountPlain(minor: number, currency: string): string {
  const digits = currencyDigits(currency);
  const sign = minor < 0 ? "-" : "";
  const whole = Math.abs(Math.trunc(minor));
  if (digits === 0) return sign + String(whole);
  const scale = 10 ** digits;
  const fraction = String(whole % scale)
    .padStart(digits, "0")
    .replace(/0+$/, "");
  const major = String(Math.floor(whole / scale));
  return sign + (fraction ? `${major}.${fraction}` : major);
}

function formatLocale(locale: string): string {
  return locale === "yue" ? "zh-HK" : locale;
}

export function formatMoneyNumber(minor: number, currency: string, locale: string): string {
  const digits = currencyDigits(currency);
  try {
    return new Intl.NumberFormat(formatLocale(locale), {
      minimumFractionDigits: digits,
      maximumFractionDigits: digits,
    }).format(minorToMajor(minor, currency));
  } catch {
    return fixedPoint(minor, currency);
  }
}

export function formatMoney(
  minor: number,
  currency: string,
  locale: string,
  options: { code?: boolean } = {},
): string {
  if (options.code) return `${currency} ${formatMoneyNumber(minor, currency, locale)}`;
  const digits = currencyDigits(currency);
  try {
    return new Intl.NumberFormat(formatLocale(locale), {
      style: "currency",
      currency,
      currencyDisplay: "narrowSymbol",
      minimumFractionDigits: digits,
      maximumFractionDigits: digits,
    }).format(minorToMajor(minor, currency));
  } catch {
    return `${currency} ${fixedPoint(minor, currency)}`;
  }
}

function isValidRate(rate: unknown): rate is number {
  return typeof rate === "number" && Number.isFinite(rate) && rate > 0 && rate <= 1e9;
}

/** Keeps the custom rates whose key names two different codes and whose rate is usable. */
export function normalizeExchangeRates(value: unknown): ExchangeRates {
  const rates: ExchangeRates = {};
  if (!value || typeof value !== "object" || Array.isArray(value)) return rates;
  for (const [rawKey, rate] of Object.entries(value)) {
    const key = rawKey.toUpperCase();
    const match = RATE_KEY_PATTERN.exec(key);
    if (!match || match[1] === match[2] || !isValidRate(rate)) continue;
    rates[key] = rate;
  }
  return rates;
}

export function exchangeRate(
  from: string,
  to: string,
  customRates?: ExchangeRates,
): { rate: number; custom: boolean } | null {
  const source = currencyCode(from);
  const target = currencyCode(to);
  if (!source || !target) return null;
  if (source === target) return { rate: 1, custom: false };
  const direct = customRates?.[`${source}_${target}`];
  if (isValidRate(direct)) return { rate: direct, custom: true };
  const reverse = customRates?.[`${target}_${source}`];
  if (isValidRate(reverse) && isValidRate(1 / reverse)) return { rate: 1 / reverse, custom: true };
  const fromUsd = DEFAULT_USD_RATES[source];
  const toUsd = DEFAULT_USD_RATES[target];
  if (fromUsd === undefined || toUsd === undefined) return null;
  return { rate: toUsd / fromUsd, custom: false };
}

/** Converts minor units of one currency into the other's, rounded half up; null without a rate. */
export function convertMinor(
  minor: number,
  from: string,
  to: string,
  customRates?: ExchangeRates,
): number | null {
  if (from === to) return minor;
  const found = exchangeRate(from, to, customRates);
  if (!found) return null;
  const converted = Math.floor(
    minorToMajor(minor, from) * found.rate * 10 ** currencyDigits(to) + 0.5,
  );
  return Number.isSafeInteger(converted) && converted >= 0 ? converted : null;
}
