import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { jsonLengthBound } from "./text";

const written = (value: unknown) => JSON.stringify(value).length;

describe("jsonLengthBound", () => {
  it("is never below the length of the JSON text", () => {
    fc.assert(
      fc.property(fc.jsonValue(), (value) => {
        expect(jsonLengthBound(value, Infinity)).toBeGreaterThanOrEqual(written(value));
      }),
    );
  });

  it.each([
    ["control characters", { note: "\u0001\u001f\n" }],
    ["a lone surrogate", ["\ud800", "\udfff"]],
    ["quotes and backslashes", { 'a"\\': '"\\' }],
    ["the longest number", -0.0000012345678901234567],
    ["long numbers", [-1.7976931348623157e308, 5e-324, 1e20]],
    ["values an array writes as null", [undefined, () => 1, Symbol("x"), NaN, -Infinity]],
    ["holes", [1, , 3]],
    ["members an object leaves out", { gone: undefined, kept: null }],
    ["an object without a prototype", Object.assign(Object.create(null), { a: "b" })],
  ])("is not below the text for %s", (_, value) => {
    expect(jsonLengthBound(value, Infinity)).toBeGreaterThanOrEqual(written(value));
  });

  it.each([
    ["a big integer", { count: 1n }],
    ["a date", { when: new Date(0) }],
    ["an object with its own toJSON", { part: { toJSON: () => "x".repeat(1000) } }],
    ["a map", { index: new Map([["a", 1]]) }],
    ["nesting 65 deep", JSON.parse("[".repeat(65) + "]".repeat(65))],
  ])("leaves %s to the text itself", (_, value) => {
    expect(jsonLengthBound(value, Infinity)).toBe(Infinity);
  });

  it("stops reading once past the limit", () => {
    let reads = 0;
    const items = Array.from({ length: 100 }, () => ({
      get text() {
        reads += 1;
        return "xxxxxxxxxx";
      },
    }));
    expect(jsonLengthBound(items, 200)).toBeGreaterThan(200);
    expect(reads).toBeLessThan(5);
  });
});
