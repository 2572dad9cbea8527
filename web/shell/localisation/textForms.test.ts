import { describe, expect, it } from "vitest";
import { languageAutonym } from "./languageAutonym";
import { fillPlaceholders, pluralKey } from "./textForms";

describe("pluralKey", () => {
  it.each([
    ["en", 1, "dayCountOne"],
    ["en", 2, "dayCountOther"],
    ["ar", 0, "dayCountOther"],
    ["ar", 2, "dayCountTwo"],
    ["ru", 3, "dayCountFew"],
    ["ru", 5, "dayCountMany"],
    ["zh-TW", 1, "dayCountOther"],
    ["not a locale!", 1, "dayCountOther"],
  ])("%s with %d gives %s", (locale, count, key) => {
    expect(pluralKey(locale, "dayCount", count)).toBe(key);
  });
});

describe("fillPlaceholders", () => {
  it("replaces every occurrence of each name and leaves unknown names", () => {
    expect(fillPlaceholders("{count}/{count} {name} {other}", { count: 3, name: "A" })).toBe(
      "3/3 A {other}",
    );
  });
});

describe("languageAutonym", () => {
  it.each([
    ["de", "Deutsch"],
    ["ja", "日本語"],
    ["not a code!", "not a code!"],
  ])("%s is %s", (code, name) => {
    expect(languageAutonym(code)).toBe(name);
  });
});
