import { describe, expect, it } from "vitest";
import { mascotImage } from "../../shell/mascot/Mascot";
import {
  DEFAULT_OUTFIT,
  OUTFIT_SKINS,
  SKIN_PREVIEWS,
  isOutfit,
  withAccessory,
  withSkin,
} from "./outfit";

const NINE = ["a", "b", "c", "d", "e", "f", "g", "h", "i"];

describe("isOutfit", () => {
  it.each([
    ["the default", { skin: "default", accessory: null }, true],
    ["without an accessory member", { skin: "sakura" }, true],
    [
      "with eight accessories",
      { skin: "gold", accessory: "chefHat", accessories: NINE.slice(1) },
      true,
    ],
    ["a hyphenated identifier of 32", { skin: `a${"-".repeat(31)}`, accessory: null }, true],
    ["an identifier of 33", { skin: `a${"b".repeat(32)}`, accessory: null }, false],
    ["a skin starting with a digit", { skin: "9lives", accessory: null }, false],
    ["a skin with a space", { skin: "milk tea", accessory: null }, false],
    ["an accessory that is a number", { skin: "soda", accessory: 3 }, false],
    ["nine accessories", { skin: "soda", accessory: null, accessories: NINE }, false],
    ["accessories that are not a list", { skin: "soda", accessory: null, accessories: "a" }, false],
    ["a JSON text over 2,000", { skin: "soda", accessory: null, note: "x".repeat(2000) }, false],
    ["a list", [{ skin: "soda" }], false],
    ["null", null, false],
  ])("%s", (_, value, valid) => {
    expect(isOutfit(value)).toBe(valid);
  });
});

describe("outfit choices", () => {
  const nine = { skin: "soda", accessory: "redScarf", accessories: NINE };
  const valid = { skin: "soda", accessory: "redScarf", accessories: ["santaHat"] };

  it.each([
    [
      "a skin for an invalid outfit keeps nothing of it",
      withSkin(nine, "gold"),
      { skin: "gold", accessory: null },
    ],
    [
      "a skin keeps a valid outfit's accessories",
      withSkin(valid, "gold"),
      { ...valid, skin: "gold" },
    ],
    ["a skin for nothing", withSkin(undefined, "frost"), { skin: "frost", accessory: null }],
    [
      "an accessory drops the list",
      withAccessory(valid, "chefHat"),
      { skin: "soda", accessory: "chefHat" },
    ],
    ["no accessory", withAccessory(valid, null), { skin: "soda", accessory: null }],
    [
      "an accessory for an invalid outfit",
      withAccessory(nine, "sunglasses"),
      { skin: "default", accessory: "sunglasses" },
    ],
  ])("%s", (_, chosen, expected) => {
    expect(chosen).toEqual(expected);
    expect(isOutfit(chosen)).toBe(true);
  });

  it("never changes the default outfit", () => {
    expect(withSkin(DEFAULT_OUTFIT, "gold")).not.toBe(DEFAULT_OUTFIT);
    expect(DEFAULT_OUTFIT).toEqual({ skin: "default", accessory: null });
  });
});

describe("SKIN_PREVIEWS", () => {
  it("shows the light mascot of the skin's mood, idle for skins without one", () => {
    expect(SKIN_PREVIEWS.classic).toBe(mascotImage("cool", false));
    expect(SKIN_PREVIEWS.gold).toBe(mascotImage("celebrate", false));
    expect(SKIN_PREVIEWS.soda).toBe(mascotImage("cookieFeast", false));
    expect(SKIN_PREVIEWS.sakura).toBe(mascotImage("idle", false));
    expect(Object.keys(SKIN_PREVIEWS)).toEqual([...OUTFIT_SKINS]);
  });
});
