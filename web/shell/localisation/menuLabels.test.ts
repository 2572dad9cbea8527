import { describe, expect, it } from "vitest";
import { MENU_LABELS_EN, MENU_LABELS_HANS, MENU_LABELS_HANT, menuLabels } from "./menuLabels";

describe("menuLabels", () => {
  it.each<[string, typeof MENU_LABELS_EN]>([
    ["zh-TW", MENU_LABELS_HANT],
    ["zh-HK", MENU_LABELS_HANT],
    ["zh", MENU_LABELS_HANT],
    ["zh-CN", MENU_LABELS_HANS],
    ["zh-SG", MENU_LABELS_HANS],
    ["zh-Hans-TW", MENU_LABELS_HANS],
    ["ZH-cn", MENU_LABELS_HANS],
    ["en", MENU_LABELS_EN],
    ["ja", MENU_LABELS_EN],
    ["", MENU_LABELS_EN],
  ])("%s", (locale, table) => {
    expect(menuLabels(locale)).toBe(table);
  });

  it("gives every table the same 22 keys and the right ellipsis", () => {
    const keys = Object.keys(MENU_LABELS_EN);
    expect(keys).toHaveLength(22);
    expect(Object.keys(MENU_LABELS_HANT)).toEqual(keys);
    expect(Object.keys(MENU_LABELS_HANS)).toEqual(keys);
    expect([MENU_LABELS_EN.settings, MENU_LABELS_HANT.settings, MENU_LABELS_HANS.settings]).toEqual(
      ["Settings\u2026", "設定\u22ef", "设置\u2026"],
    );
    expect([MENU_LABELS_EN.quit, MENU_LABELS_HANT.quit, MENU_LABELS_HANS.quit]).toEqual([
      "Quit Vellacor",
      "結束 Vellacor",
      "退出 Vellacor",
    ]);
  });
});
