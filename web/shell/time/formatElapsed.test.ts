import { describe, expect, it } from "vitest";
import { formatElapsed } from "./formatElapsed";

describe("formatElapsed", () => {
  it.each([
    [-5, "00:00"],
    [0, "00:00"],
    [999, "00:00"],
    [Number.NaN, "00:00"],
    [Number.POSITIVE_INFINITY, "00:00"],
    [1_000, "00:01"],
    [59_999, "00:59"],
    [60_000, "01:00"],
    [3_599_999, "59:59"],
    [3_600_000, "1:00:00"],
    [3_661_500, "1:01:01"],
    [36_000_000, "10:00:00"],
  ])("%d ms is %s", (milliseconds, text) => {
    expect(formatElapsed(milliseconds)).toBe(text);
  });
});
