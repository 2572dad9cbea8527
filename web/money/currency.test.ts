import { describe, expect, it } from "vitest";
import {
  convertMinor,
  exchangeRate,
  formatAmountPlain,
  formatMoney,
  normalizeExchangeRates,
  parseAmountMinor,
} from "./currency";

describe("parseAmountMinor", () => {
  it.each([
    ["1,234.50", "USD", 123450],
    ["12.345", "USD", null],
    ["12.300", "USD", 1230],
    ["1000.5", "JPY", null],
    ["1000", "JPY", 1000],
    ["0", "USD", null],
    ["0.00", "USD", null],
    ["1000000000", "USD", 100000000000],
    ["1000000000.01", "USD", null],
    ["12,34", "EUR", null],
    ["1,2345", "USD", null],
    ["12,345,678", "JPY", 12345678],
    [" 7.5 ", "USD", 750],
    ["1.234", "KWD", 1234],
    ["-5", "USD", null],
    ["1e3", "USD", null],
    [0.1 + 0.2, "USD", null],
    [12.5, "USD", 1250],
    [Number.NaN, "USD", null],
    [Infinity, "USD", null],
    [null, "USD", null],
  ])("%s in %s gives %s", (value, currency, expected) => {
    expect(parseAmountMinor(value, currency)).toBe(expected);
  });
});

describe("formatting", () => {
  it.each([
    [1200, "USD", "12"],
    [1205, "USD", "12.05"],
    [1250, "USD", "12.5"],
    [500, "JPY", "500"],
    [5, "USD", "0.05"],
    [1234, "KWD", "1.234"],
  ])("formatAmountPlain(%s, %s) is %s", (minor, currency, text) => {
    expect(formatAmountPlain(minor, currency)).toBe(text);
  });

  it.each([
    [6000, "JPY", "en", "¥6,000"],
    [6000, "JPY", "ja", "￥6,000"],
    [1234567, "KWD", "en", "KWD 1,234.567"],
    [5, "KWD", "en", "KWD 0.005"],
    [123450, "USD", "en", "$1,234.50"],
    [-1999, "EUR", "de", "-19,99 €"],
    [0, "TWD", "zh-TW", "$0.00"],
  ])("formatMoney(%s, %s, %s) is %s", (minor, currency, locale, text) => {
    expect(formatMoney(minor, currency, locale).replace(/\s/g, " ")).toBe(text);
  });

  it("writes the exact minor digits with the symbol or the code", () => {
    expect(formatMoney(123450, "USD", "en")).toBe("$1,234.50");
    expect(formatMoney(500, "JPY", "en", { code: true })).toBe("JPY 500");
    expect(formatMoney(100, "TWD", "yue")).toContain("1.00");
  });
});

describe("conversion", () => {
  it.each([
    [{}, 649],
    [{ USD_JPY: 150 }, 667],
    [{ JPY_USD: 0.01 }, 1000],
  ])("1000 JPY in USD with rates %j gives %s cents", (rates, cents) => {
    expect(convertMinor(1000, "JPY", "USD", rates)).toBe(cents);
  });

  it("keeps the same currency, refuses unknown ones and marks custom rates", () => {
    expect(convertMinor(123, "XYZ", "XYZ")).toBe(123);
    expect(convertMinor(123, "XYZ", "USD")).toBeNull();
    expect(exchangeRate("usd", "usd")).toEqual({ rate: 1, custom: false });
    expect(exchangeRate("USD", "TWD", { USD_TWD: 30 })).toEqual({ rate: 30, custom: true });
    expect(exchangeRate("US", "TWD")).toBeNull();
  });

  it("keeps only usable custom rates", () => {
    expect(
      normalizeExchangeRates({ usd_twd: 30, USD_USD: 1, EUR_GBP: 0, GBP_JPY: 2e9, X_Y: 1 }),
    ).toEqual({ USD_TWD: 30 });
  });
});
