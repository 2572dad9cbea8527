// The assistant's outfit: a skin and an accessory, shared with the phone app under
// `dorvoOutfit`, the menus' choices, and the rules a stored outfit must keep.
import { isPlainObject } from "../../cloud/documents/documentEquality";
import { mascotImage, type MascotMood } from "../../shell/mascot/Mascot";

export const OUTFIT_KEY = "dorvoOutfit";

export interface Outfit {
  skin: string;
  accessory: string | null;
  accessories?: string[];
}

export const DEFAULT_OUTFIT: Readonly<Outfit> = Object.freeze({ skin: "default", accessory: null });

export const OUTFIT_SKINS = [
  "default",
  "classic",
  "matchaMochi",
  "strawberryMochi",
  "taroMochi",
  "sesameMochi",
  "coffeeMochi",
  "blueberryMochi",
  "sakura",
  "milkTea",
  "lavender",
  "nightSky",
  "reindeer",
  "frost",
  "sprout",
  "soda",
  "maple",
  "gold",
] as const;

export const OUTFIT_ACCESSORIES = [
  "santaHat",
  "bunnyEars",
  "detectiveHat",
  "chefHat",
  "sunglasses",
  "roundGlasses",
  "redScarf",
] as const;

// Skins without a drawing of their own show the mascot idle.
const PREVIEW_MOODS: Partial<Record<string, MascotMood>> = {
  classic: "cool",
  gold: "celebrate",
  soda: "cookieFeast",
};

/** The light mascot image that previews each skin. */
export const SKIN_PREVIEWS: Readonly<Record<string, string>> = Object.freeze(
  Object.fromEntries(
    OUTFIT_SKINS.map((skin) => [skin, mascotImage(PREVIEW_MOODS[skin] ?? "idle", false)]),
  ),
);

const MAX_ACCESSORIES = 8;
const MAX_JSON_LENGTH = 2000;
const IDENTIFIER = /^[A-Za-z][A-Za-z0-9-]{0,31}$/;

const isIdentifier = (value: unknown): value is string =>
  typeof value === "string" && IDENTIFIER.test(value);

export function isOutfit(value: unknown): value is Outfit {
  if (!isPlainObject(value) || !isIdentifier(value.skin)) return false;
  if (value.accessory != null && !isIdentifier(value.accessory)) return false;
  const { accessories } = value;
  if (
    accessories !== undefined &&
    !(
      Array.isArray(accessories) &&
      accessories.length <= MAX_ACCESSORIES &&
      accessories.every(isIdentifier)
    )
  )
    return false;
  return JSON.stringify(value).length <= MAX_JSON_LENGTH;
}

/** The outfit (when valid) in the new skin, keeping its accessory. */
export function withSkin(outfit: unknown, skin: string): Outfit {
  const valid = isOutfit(outfit) ? outfit : null;
  return { ...valid, skin, accessory: valid?.accessory ?? null };
}

/** The outfit (when valid) with the accessory chosen in the menu, which holds one at a time. */
export function withAccessory(outfit: unknown, accessory: string | null): Outfit {
  const valid = isOutfit(outfit) ? outfit : null;
  return { skin: valid?.skin ?? DEFAULT_OUTFIT.skin, accessory };
}
