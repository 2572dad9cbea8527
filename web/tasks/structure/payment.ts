// A payment amount kept on a task as a decimal text.
import type { PaymentInfo } from "./structureTypes";
import { isObject } from "./text";

const AMOUNT = /^(\d{1,10})(?:\.(\d{1,2})0*)?$/;

/** The amount as a canonical decimal text above 0 and at most 1,000,000,000, else undefined. */
export function paymentAmount(value: unknown): string | undefined {
  let text: string;
  if (typeof value === "number") {
    if (!Number.isFinite(value)) return undefined;
    text = String(value);
    if (/e/i.test(text)) return undefined;
  } else if (typeof value === "string") {
    text = value;
  } else {
    return undefined;
  }
  if (/[-\u2212\uff0d]/.test(text)) return undefined;
  const match = AMOUNT.exec(text.replace(/[^\d.,]/g, "").replace(/,/g, ""));
  if (!match) return undefined;
  const whole = match[1];
  const decimals = (match[2] ?? "").replace(/0+$/, "");
  const wholeValue = Number(whole);
  if (wholeValue > 1_000_000_000 || (wholeValue === 1_000_000_000 && decimals !== "")) {
    return undefined;
  }
  if (wholeValue === 0 && decimals === "") return undefined;
  return decimals === "" ? whole : `${whole}.${decimals}`;
}

export function sanitizePayment(value: unknown): PaymentInfo | undefined {
  if (!isObject(value)) return undefined;
  const amount = paymentAmount(value.amount);
  if (amount === undefined) return undefined;
  const payment: PaymentInfo = { amount };
  if (typeof value.currency === "string" && /^[A-Za-z]{3}$/.test(value.currency)) {
    payment.currency = value.currency.toUpperCase();
  }
  if (value.direction === "income") payment.direction = "income";
  return payment;
}
