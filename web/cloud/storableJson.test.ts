import { describe, expect, it } from "vitest";
import { storableJson } from "./storableJson";

describe("storableJson", () => {
  it.each([
    ["a NUL inside a note", { note: "one\u0000two" }, { note: "onetwo" }],
    ["a lone high surrogate", ["a\ud83db"], ["a\ufffdb"]],
    ["a lone low surrogate at the end", "x\ude00", "x\ufffd"],
    ["a surrogate pair", { title: "🎉 \u0001 tab\t" }, { title: "🎉 \u0001 tab\t" }],
    ["a member name", { "k\u0000ey": { deep: ["\u0000"] } }, { key: { deep: [""] } }],
    ["numbers, nulls and dates", [1, null, new Date(0)], [1, null, "1970-01-01T00:00:00.000Z"]],
  ])("%s", (_name, value, sent) => {
    const text = storableJson(value);
    expect(text).not.toMatch(/\\u0000|\\ud[89a-f][0-9a-f]{2}/i);
    expect(JSON.parse(text)).toEqual(sent);
  });
});
