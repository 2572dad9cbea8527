import { describe, expect, it } from "vitest";
import { negotiateLocale } from "./negotiate";

describe("negotiateLocale", () => {
  it.each([
    [["zh_Hant_TW"], "zh-TW"],
    [["zh-SG"], "zh-CN"],
    [["zh"], "zh-TW"],
    [["zh-MO"], "zh-MO"],
    [["zh-Hans-HK"], "zh-CN"],
    [["zh-Hant-HK"], "zh-HK"],
    [["ZH-cn"], "zh-CN"],
    [["nb-NO"], "no"],
    [["nn"], "no"],
    [["fr-BE"], "fr-FR"],
    [["fr-CA"], "fr-CA"],
    [["pt"], "pt-BR"],
    [["pt-PT"], "pt-PT"],
    [["es-AR"], "es-ES"],
    [["en-NZ"], "en"],
    [["EN_gb"], "en-GB"],
    [["de-AT"], "de"],
    [["sr", "it"], "it"],
    [["sr"], "en"],
    [[" "], "en"],
    [[], "en"],
    [["  ja-JP "], "ja"],
  ])("%j gives %s", (tags, expected) => {
    expect(negotiateLocale(tags)).toBe(expected);
  });
});
