// Importing a map of categories (name → parent name), as task files carry it.
import { isObject } from "../structure/text";
import type { Account } from "../workspaceTypes";
import { isStorableName } from "./categoryNames";
import {
  nextCategoryStamp,
  normalizeCategoryMetadata,
  type CategoryEntry,
} from "./categoryMetadata";
import { categoryMetadataOf, normalizeCategoryParents, withCategoryMetadata } from "./olderMembers";

/**
 * Adds the map's names that the account lacks and sets the parents that fit one level; answers
 * the same account when nothing was added or set. Throws "invalid-category-import".
 */
export function importCategories(account: Account, map: unknown, now: Date): Account {
  if (!isObject(map)) throw new Error("invalid-category-import");
  const metadata = categoryMetadataOf(account);
  const stamp = nextCategoryStamp(metadata, now);
  const entries: Record<string, CategoryEntry> = { ...metadata.entries };
  const live = (name: string) => Object.hasOwn(entries, name) && entries[name].deleted !== true;
  const names = [...new Set([...Object.keys(map), ...Object.values(map)])]
    .filter(isStorableName)
    .sort();
  let changed = false;
  for (const name of names) {
    if (live(name)) continue;
    const added: CategoryEntry = {
      ...(Object.hasOwn(entries, name) ? entries[name] : {}),
      updatedAt: stamp,
    };
    delete added.deleted;
    delete added.parent;
    entries[name] = added;
    changed = true;
  }
  const pairs = Object.entries(normalizeCategoryParents(map)).sort(([a], [b]) => (a < b ? -1 : 1));
  for (const [child, parent] of pairs) {
    const hasChildren = Object.keys(entries).some(
      (name) => live(name) && entries[name].parent === child,
    );
    if (!live(child) || !live(parent) || hasChildren) continue;
    if (entries[child].parent !== undefined || entries[parent].parent !== undefined) continue;
    entries[child] = { ...entries[child], parent, updatedAt: stamp };
    changed = true;
  }
  if (!changed) return account;
  return withCategoryMetadata(account, normalizeCategoryMetadata({ version: 1, entries }));
}
