// The older category members of an account, which the pages and the phone app still read, and
// how they derive from and into the category metadata.
import { isObject } from "../structure/text";
import {
  DEFAULT_CATEGORIES,
  EPOCH_STAMP,
  RENAMABLE_BUILT_INS,
  UNCATEGORISED,
  isCategoryName,
  isStorableName,
  type BuiltInCategory,
} from "./categoryNames";
import {
  emptyCategoryMetadata,
  entryKey,
  MAX_CATEGORIES,
  normalizeCategoryMetadata,
  type CategoryEntry,
  type CategoryMetadata,
} from "./categoryMetadata";

/** The members of an account (or of the phone's preference document) that hold categories. */
export type CategoryHolder = Record<string, unknown>;

const COLOR = /^#[0-9A-Fa-f]{6}$/;

function textList(value: unknown): string[] {
  return Array.isArray(value)
    ? value.filter((item): item is string => typeof item === "string")
    : [];
}

function textMap(value: unknown): Record<string, unknown> {
  return isObject(value) ? value : {};
}

/** The name a built-in goes by in the older members. */
function currentName(holder: CategoryHolder, builtIn: BuiltInCategory): string {
  const renamed = textMap(holder.renamedDefaultCategories);
  const name = Object.hasOwn(renamed, builtIn) ? renamed[builtIn] : undefined;
  return isStorableName(name) ? name : builtIn;
}

/**
 * One-level parents: pairs of valid, different names, neither uncategorised (both allowed when
 * a list is given), without pairs whose parent has a parent itself.
 */
export function normalizeCategoryParents(
  value: unknown,
  allowed?: readonly string[],
): Record<string, string> {
  if (!isObject(value) || Object.keys(value).length > MAX_CATEGORIES) return {};
  const permitted = allowed && new Set(allowed);
  const pairs = Object.entries(value).filter(
    (pair): pair is [string, string] =>
      isStorableName(pair[0]) &&
      isStorableName(pair[1]) &&
      pair[0] !== pair[1] &&
      (!permitted || (permitted.has(pair[0]) && permitted.has(pair[1]))),
  );
  const children = new Set(pairs.map(([child]) => child));
  return Object.fromEntries(pairs.filter(([, parent]) => !children.has(parent)));
}

/** A valid `categoryOrder`: at most 2,000 texts, each once. */
export function isValidOrder(value: unknown): value is string[] {
  return (
    Array.isArray(value) &&
    value.length <= MAX_CATEGORIES &&
    value.every((name) => typeof name === "string") &&
    new Set(value).size === value.length
  );
}

/**
 * The category names the older members list: the visible built-ins under their current names
 * (the uncategorised one always), then the custom ones; the user's order first when there is one.
 */
export function legacyCategoryList(holder: CategoryHolder): string[] {
  const hidden = new Set(textList(holder.hiddenDefaultCategories));
  const names: string[] = [];
  const add = (name: string) => {
    if (isCategoryName(name) && !names.includes(name)) names.push(name);
  };
  for (const builtIn of DEFAULT_CATEGORIES) {
    if (builtIn === UNCATEGORISED) add(builtIn);
    else if (!hidden.has(builtIn)) add(currentName(holder, builtIn));
  }
  textList(holder.customCategories).forEach(add);
  const order = holder.categoryOrder;
  if (!isValidOrder(order)) return names;
  const listed = new Set(names);
  return [
    ...order.filter((name) => listed.has(name)),
    ...names.filter((name) => !order.includes(name)),
  ];
}

function liveStandsFor(entries: Record<string, CategoryEntry>, builtIn: BuiltInCategory): boolean {
  return Object.values(entries).some(
    (entry) => entry.deleted !== true && entry.builtIn === builtIn,
  );
}

/** The category metadata of an account, completed with what its older members imply. */
export function categoryMetadataOf(holder: CategoryHolder): CategoryMetadata {
  let stored: CategoryMetadata;
  try {
    stored = normalizeCategoryMetadata(holder.categoryMetadata ?? null);
  } catch {
    stored = emptyCategoryMetadata();
  }
  const entries: Record<string, CategoryEntry> = { ...stored.entries };
  const parents = normalizeCategoryParents(holder.categoryParents);
  const icons = textMap(holder.customCategoryIcons);
  const colors = textMap(holder.customCategoryColors);
  const builtInByName = new Map<string, BuiltInCategory>(
    RENAMABLE_BUILT_INS.map((builtIn) => [currentName(holder, builtIn), builtIn]),
  );
  for (const name of legacyCategoryList(holder)) {
    if (name === UNCATEGORISED || Object.hasOwn(entries, name)) continue;
    const entry: CategoryEntry = { updatedAt: EPOCH_STAMP };
    if (Object.hasOwn(parents, name)) entry.parent = parents[name];
    const icon = Object.hasOwn(icons, name) ? icons[name] : undefined;
    if (typeof icon === "string" && icon.length <= 100) entry.icon = icon;
    const color = Object.hasOwn(colors, name) ? colors[name] : undefined;
    if (typeof color === "string" && COLOR.test(color)) entry.color = color;
    const builtIn = builtInByName.get(name);
    if (builtIn) entry.builtIn = builtIn;
    entries[name] = entry;
  }
  const hidden = new Set(textList(holder.hiddenDefaultCategories));
  for (const builtIn of RENAMABLE_BUILT_INS) {
    const current = currentName(holder, builtIn);
    const gone: CategoryEntry = { updatedAt: EPOCH_STAMP, deleted: true, builtIn };
    if (current !== builtIn && !Object.hasOwn(entries, builtIn)) entries[builtIn] = gone;
    if (hidden.has(builtIn) && !liveStandsFor(entries, builtIn)) {
      for (const name of [current, builtIn]) {
        if (!Object.hasOwn(entries, name)) entries[name] = gone;
      }
    }
  }
  return normalizeCategoryMetadata({ version: 1, entries });
}

/** The account with the metadata stored and the older members derived from it. */
export function withCategoryMetadata<T extends CategoryHolder>(
  holder: T,
  metadata: CategoryMetadata,
): T {
  const live = Object.entries(metadata.entries).filter(([, entry]) => entry.deleted !== true);
  const holders = new Map<BuiltInCategory, [string, CategoryEntry]>();
  for (const [name, entry] of live) {
    if (!entry.builtIn) continue;
    const current = holders.get(entry.builtIn);
    if (!current || entryKey(entry) > entryKey(current[1]))
      holders.set(entry.builtIn, [name, entry]);
  }
  const holderNames = new Set([...holders.values()].map(([name]) => name));
  const renamed: Record<string, string> = {};
  for (const [builtIn, [name]] of holders) if (name !== builtIn) renamed[builtIn] = name;
  const icons: Record<string, string> = {};
  const colors: Record<string, string> = {};
  const parents: Record<string, string> = {};
  for (const [name, entry] of live) {
    if (entry.icon !== undefined) icons[name] = entry.icon;
    if (entry.color !== undefined) colors[name] = entry.color;
    if (entry.parent !== undefined) parents[name] = entry.parent;
  }
  const liveNames = live.map(([name]) => name);
  return {
    ...holder,
    customCategories: liveNames.filter((name) => !holderNames.has(name)),
    customCategoryIcons: icons,
    customCategoryColors: colors,
    hiddenDefaultCategories: RENAMABLE_BUILT_INS.filter((builtIn) => !holders.has(builtIn)),
    renamedDefaultCategories: renamed,
    categoryParents: normalizeCategoryParents(parents, [...liveNames, UNCATEGORISED]),
    categoryMetadata: metadata,
  };
}

/** The account members that hold categories, for telling whether anything changed. */
export const CATEGORY_MEMBERS = [
  "customCategories",
  "customCategoryIcons",
  "customCategoryColors",
  "hiddenDefaultCategories",
  "renamedDefaultCategories",
  "categoryParents",
  "categoryMetadata",
] as const;
