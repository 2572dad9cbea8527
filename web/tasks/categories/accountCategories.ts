// The categories an account offers, and matching a task's category against a chosen one.
import type { Task } from "../taskTypes";
import type { Account } from "../workspaceTypes";
import { UNCATEGORISED, isCategoryName } from "./categoryNames";
import type { CategoryMetadata } from "./categoryMetadata";
import {
  categoryMetadataOf,
  legacyCategoryList,
  normalizeCategoryParents,
  withCategoryMetadata,
} from "./olderMembers";

export interface AccountCategories {
  categories: string[];
  categoryParents: Record<string, string>;
  categoryMetadata: CategoryMetadata;
}

/** The categories a task uses, also in its exceptions and revisions. */
function usedCategories(task: Task): unknown[] {
  const state = task.recurrenceState;
  return [
    task.category,
    ...Object.values(state?.exceptions ?? {}).map((exception) => exception.task?.category),
    ...(state?.revisions ?? []).map((revision) => revision.task?.category),
  ];
}

/** The names to offer (the account's list, then every category its tasks use) and their parents. */
export function accountCategories(account: Account): AccountCategories {
  const categoryMetadata = categoryMetadataOf(account);
  const derived = withCategoryMetadata(account, categoryMetadata);
  const categories = legacyCategoryList(derived);
  const listed = new Set(categories);
  for (const task of account.tasks) {
    for (const name of usedCategories(task)) {
      if (isCategoryName(name) && !listed.has(name)) {
        listed.add(name);
        categories.push(name);
      }
    }
  }
  const categoryParents = normalizeCategoryParents(derived.categoryParents, categories);
  return { categories, categoryParents, categoryMetadata };
}

/** Whether a task's category (blank counts as uncategorised) is the target or one of its children. */
export function categoryMatches(
  category: unknown,
  target: string,
  parents: Record<string, string>,
): boolean {
  const name = typeof category === "string" && category.trim() !== "" ? category : UNCATEGORISED;
  return name === target || (Object.hasOwn(parents, name) && parents[name] === target);
}
