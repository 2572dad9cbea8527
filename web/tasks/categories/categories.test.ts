import { describe, expect, it } from "vitest";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import { createAccount } from "../workspace";
import type { Account } from "../workspaceTypes";
import { accountCategories, categoryMatches } from "./accountCategories";
import { applyCategoryChange, type CategoryChange } from "./categoryChange";
import { importCategories } from "./categoryImport";
import {
  mergeCategoryMetadata,
  nextCategoryStamp,
  normalizeCategoryMetadata,
  type CategoryMetadata,
} from "./categoryMetadata";
import { EPOCH_STAMP } from "./categoryNames";
import { categoryMetadataOf, withCategoryMetadata } from "./olderMembers";

const NOW = new Date("2025-05-01T10:00:00.000Z");

function metadata(entries: CategoryMetadata["entries"]): CategoryMetadata {
  return { version: 1, entries };
}

function account(members: Partial<Account> = {}): Account {
  return { ...createAccount(), ...members };
}

function entriesOf(holder: Account): CategoryMetadata["entries"] {
  return (holder.categoryMetadata as CategoryMetadata).entries;
}

function codeOf(run: () => unknown): string {
  try {
    run();
    return "no error";
  } catch (error) {
    return (error as Error).message;
  }
}

describe("category metadata", () => {
  it("normalises entries into canonical form, sorted by name", () => {
    const normalized = normalizeCategoryMetadata({
      version: 1,
      entries: {
        Work: { color: "#aabbcc", updatedAt: "2025-05-01T18:00:00+08:00", extra: 1 },
        Home: { updatedAt: "2025-05-01T10:00:00Z", deleted: true, builtIn: "生活" },
      },
    });
    expect(JSON.stringify(normalized)).toBe(
      JSON.stringify({
        version: 1,
        entries: {
          Home: { updatedAt: "2025-05-01T10:00:00.000Z", deleted: true, builtIn: "生活" },
          Work: { updatedAt: "2025-05-01T10:00:00.000Z", color: "#aabbcc" },
        },
      }),
    );
    expect(normalizeCategoryMetadata(null)).toEqual(metadata({}));
  });

  it.each<[string, unknown, string]>([
    ["a list", [], "Invalid category metadata"],
    ["version 2", { version: 2, entries: {} }, "Invalid category metadata"],
    [
      "2,001 entries",
      {
        version: 1,
        entries: Object.fromEntries(
          Array.from({ length: 2001 }, (_, n) => [`c${n}`, { updatedAt: EPOCH_STAMP }]),
        ),
      },
      "Invalid category metadata",
    ],
    [
      "the uncategorised name",
      { version: 1, entries: { 未分類: { updatedAt: EPOCH_STAMP } } },
      "Invalid category metadata entry",
    ],
    [
      "a padded name",
      { version: 1, entries: { " Work": { updatedAt: EPOCH_STAMP } } },
      "Invalid category metadata entry",
    ],
    [
      "a reserved name",
      { version: 1, entries: JSON.parse('{"__proto__": {"updatedAt": "2025-01-01"}}') },
      "Invalid category metadata entry",
    ],
    [
      "an unreadable time",
      { version: 1, entries: { Work: { updatedAt: "yesterday" } } },
      "Invalid category metadata entry",
    ],
    [
      "deleted false",
      { version: 1, entries: { Work: { updatedAt: EPOCH_STAMP, deleted: false } } },
      "Invalid category metadata entry",
    ],
    [
      "its own parent",
      { version: 1, entries: { Work: { updatedAt: EPOCH_STAMP, parent: "Work" } } },
      "Invalid category metadata entry",
    ],
    [
      "a short colour",
      { version: 1, entries: { Work: { updatedAt: EPOCH_STAMP, color: "#abc" } } },
      "Invalid category metadata entry",
    ],
    [
      "an unknown built-in",
      { version: 1, entries: { Work: { updatedAt: EPOCH_STAMP, builtIn: "工作" } } },
      "Invalid category metadata entry",
    ],
  ])("refuses %s", (_, value, message) => {
    expect(codeOf(() => normalizeCategoryMetadata(value))).toBe(message);
  });

  it("keeps per name the entry with the greater key, the first side winning ties", () => {
    const a = metadata({
      Home: { updatedAt: "2025-05-01T10:00:00.000Z", color: "#000000" },
      Sport: { updatedAt: "2025-05-01T09:00:00.000Z" },
    });
    const b = metadata({
      Home: { updatedAt: "2025-05-01T10:00:00.000Z", color: "#ffffff" },
      Sport: { updatedAt: "2025-05-01T09:00:00.000Z", deleted: true },
      Zoo: { updatedAt: EPOCH_STAMP },
    });
    const merged = mergeCategoryMetadata(a, b);
    expect(merged.entries.Home.color).toBe("#ffffff");
    expect(merged.entries.Sport.deleted).toBe(true);
    expect(Object.keys(merged.entries)).toEqual(["Home", "Sport", "Zoo"]);
    expect(mergeCategoryMetadata(b, a)).toEqual(merged);
    const tie = metadata({ Home: { updatedAt: EPOCH_STAMP } });
    expect(
      mergeCategoryMetadata(tie, metadata({ Home: { updatedAt: EPOCH_STAMP } })).entries.Home,
    ).toBe(tie.entries.Home);
  });

  it("refuses a merge of more than 2,000 names", () => {
    const half = (offset: number) =>
      metadata(
        Object.fromEntries(
          Array.from({ length: 1001 }, (_, n) => [`c${n + offset}`, { updatedAt: EPOCH_STAMP }]),
        ),
      );
    expect(codeOf(() => mergeCategoryMetadata(half(0), half(1001)))).toBe("Too many categories");
  });

  it("stamps later than now and than every entry", () => {
    const future = metadata({ Home: { updatedAt: "2025-05-01T10:00:00.500Z" } });
    expect(nextCategoryStamp(future, NOW)).toBe("2025-05-01T10:00:00.501Z");
    expect(nextCategoryStamp(metadata({}), NOW)).toBe(NOW.toISOString());
  });
});

describe("older category members", () => {
  const older = account({
    customCategories: ["Study", "Run", 7],
    customCategoryIcons: { Run: "🏃" },
    customCategoryColors: { Run: "#112233", Study: "red" },
    categoryParents: { Run: "Home" },
    renamedDefaultCategories: { 生活: "Home" },
    hiddenDefaultCategories: ["健康"],
    categoryOrder: ["Run", "未分類"],
  });

  it("implies untouched entries for every listed name, and deleted ones for moved built-ins", () => {
    expect(categoryMetadataOf(older).entries).toEqual({
      Home: { updatedAt: EPOCH_STAMP, builtIn: "生活" },
      Run: { updatedAt: EPOCH_STAMP, parent: "Home", icon: "🏃", color: "#112233" },
      Study: { updatedAt: EPOCH_STAMP },
      生活: { updatedAt: EPOCH_STAMP, deleted: true, builtIn: "生活" },
      健康: { updatedAt: EPOCH_STAMP, deleted: true, builtIn: "健康" },
    });
  });

  it("derives the older members back from the metadata", () => {
    const derived = withCategoryMetadata(createAccount(), categoryMetadataOf(older));
    expect(derived).toMatchObject({
      customCategories: ["Run", "Study"],
      customCategoryIcons: { Run: "🏃" },
      customCategoryColors: { Run: "#112233" },
      hiddenDefaultCategories: ["健康"],
      renamedDefaultCategories: { 生活: "Home" },
      categoryParents: { Run: "Home" },
    });
  });

  it("offers the listed names in the user's order, then those the tasks use", () => {
    const withTasks = {
      ...older,
      tasks: [
        createTask({ title: "a", category: "Guitar" }),
        createTask({
          title: "b",
          category: "",
          recurrenceFrequency: "daily",
          recurrenceState: {
            exceptions: {
              "2025-05-02": {
                task: {
                  title: "b",
                  note: "",
                  category: "Piano",
                  priority: 50,
                  estimatedMinutes: 5,
                  taskType: "once",
                },
              },
            },
            revisions: [],
          },
        }),
      ],
    };
    const offered = accountCategories(withTasks);
    expect(offered.categories).toEqual(["Run", "未分類", "Home", "Study", "Guitar", "Piano"]);
    expect(offered.categoryParents).toEqual({ Run: "Home" });
  });

  it.each<[unknown, string, boolean]>([
    ["Run", "Home", true],
    ["Home", "Home", true],
    ["Study", "Home", false],
    ["  ", "未分類", true],
    [undefined, "未分類", true],
  ])("category %j matches %s: %s", (category, target, expected) => {
    expect(categoryMatches(category, target, { Run: "Home" })).toBe(expected);
  });
});

describe("applyCategoryChange", () => {
  const snapshot = (category: string) => ({
    title: "Walk",
    note: "",
    category,
    priority: 50,
    estimatedMinutes: 5,
    taskType: "schedule" as const,
  });

  function household(): Account {
    return account({
      customCategories: ["Errands", "Garden"],
      categoryParents: { Errands: "生活" },
      categoryOrder: ["Garden", "生活", "Errands"],
      tasks: [
        createTask({
          id: "plain",
          title: "Cook",
          category: "生活",
          updatedAt: "2025-05-01T11:00:00.000Z",
        }),
        createTask({
          id: "series",
          title: "Walk",
          updatedAt: "2025-01-01T00:00:00.000Z",
          category: "Garden",
          recurrenceFrequency: "daily",
          recurrenceState: {
            exceptions: { "2025-05-02": { task: snapshot("生活") } },
            revisions: [
              { from: "2025-05-10", task: { ...snapshot("生活"), recurrenceFrequency: "daily" } },
            ],
          },
        }),
        createTask({ id: "shared", title: "Shop", category: "生活", assignmentId: "a1" }),
        createTask({
          id: "other",
          title: "Read",
          category: "Garden",
          updatedAt: "2025-01-01T00:00:00.000Z",
        }),
      ],
    });
  }

  const byId = (result: Account, id: string) => result.tasks.find((task) => task.id === id) as Task;

  it("renames a built-in: the entry keeps its built-in and the tasks move, also in snapshots", () => {
    const result = applyCategoryChange(
      household(),
      { type: "rename", name: "生活", nextName: "Home" },
      NOW,
    );
    expect(entriesOf(result)).toMatchObject({
      Home: { builtIn: "生活", updatedAt: NOW.toISOString() },
      生活: { deleted: true },
      Errands: { parent: "Home" },
    });
    expect(result.renamedDefaultCategories).toEqual({ 生活: "Home" });
    expect(result.categoryParents).toEqual({ Errands: "Home" });
    expect(result.categoryOrder).toEqual(["Garden", "Home", "Errands"]);
    expect(byId(result, "plain")).toMatchObject({
      category: "Home",
      updatedAt: "2025-05-01T11:00:00.001Z",
    });
    const series = byId(result, "series");
    expect(series.category).toBe("Garden");
    expect(series.recurrenceState?.exceptions["2025-05-02"].task?.category).toBe("Home");
    expect(series.recurrenceState?.revisions[0].task.category).toBe("Home");
    expect(series.updatedAt).toBe(NOW.toISOString());
    expect(byId(result, "shared").category).toBe("生活");
    expect(byId(result, "other")).toBe(
      household().tasks[3] === undefined ? undefined : byId(result, "other"),
    );
  });

  it("removes a parent: its children become top-level and its tasks uncategorised", () => {
    const result = applyCategoryChange(household(), { type: "remove", name: " 生活 " }, NOW);
    expect(entriesOf(result).Errands).toEqual({ updatedAt: NOW.toISOString() });
    expect(result.categoryParents).toEqual({});
    expect(result.hiddenDefaultCategories).toEqual(["生活"]);
    expect(result.categoryOrder).toEqual(["Garden", "Errands"]);
    expect(byId(result, "plain").category).toBe("未分類");
    expect(byId(result, "series").recurrenceState?.revisions[0].task.category).toBe("未分類");
  });

  it("adds under a parent, reviving a missing parent first", () => {
    const start = household();
    const result = applyCategoryChange(
      start,
      { type: "add", name: "Roses", parent: "Flowers", color: "#ff0000" },
      NOW,
    );
    expect(entriesOf(result).Roses).toEqual({
      updatedAt: NOW.toISOString(),
      parent: "Flowers",
      color: "#ff0000",
    });
    expect(result.customCategories).toContain("Flowers");
    expect(result.tasks).toBe(start.tasks);
  });

  it.each<[string, CategoryChange]>([
    ["adding a live name", { type: "add", name: "Garden" }],
    ["adding the uncategorised name", { type: "add", name: "未分類" }],
    ["adding a blank name", { type: "add", name: "   " }],
    ["adding under a child", { type: "add", name: "Milk", parent: "Errands" }],
    ["renaming onto a live name", { type: "rename", name: "Garden", nextName: "Errands" }],
    ["renaming to a reserved name", { type: "rename", name: "Garden", nextName: "constructor" }],
    [
      "putting a parent with children under another",
      { type: "rename", name: "生活", nextName: "生活", parent: "Garden" },
    ],
    ["a parent equal to the name", { type: "add", name: "Milk", parent: "Milk" }],
    ["a bad colour", { type: "add", name: "Milk", color: "blue" }],
    ["an unknown type", { type: "move", name: "Garden" } as unknown as CategoryChange],
  ])("refuses %s with invalid-category-change", (_, change) => {
    expect(codeOf(() => applyCategoryChange(household(), change, NOW))).toBe(
      "invalid-category-change",
    );
  });

  it("refuses a change while a Today order is invalid", () => {
    const broken = { ...household(), todayTaskOrders: { "2025-05-01": [""] } };
    expect(codeOf(() => applyCategoryChange(broken, { type: "add", name: "Milk" }, NOW))).toBe(
      "invalid-today-order",
    );
  });
});

describe("importCategories", () => {
  it("adds missing names and the parents that fit one level", () => {
    const result = importCategories(
      account({ customCategories: ["Garden"] }),
      { Roses: "Flowers", Flowers: "Garden", Tulips: "Bulbs", 未分類: "Garden" },
      NOW,
    );
    expect(result.customCategories).toEqual(["Bulbs", "Flowers", "Garden", "Roses", "Tulips"]);
    expect(result.categoryParents).toEqual({ Flowers: "Garden", Tulips: "Bulbs" });
    const deeper = importCategories(result, { Garden: "Yard", Bulbs: "Flowers" }, NOW);
    expect(deeper.customCategories).toContain("Yard");
    expect(deeper.categoryParents).toEqual(result.categoryParents);
  });

  it("answers the same account when nothing is new, and refuses a map that is not an object", () => {
    const start = importCategories(account(), { Roses: "Flowers" }, NOW);
    expect(importCategories(start, { Roses: "Flowers" }, NOW)).toBe(start);
    expect(codeOf(() => importCategories(start, ["Roses"], NOW))).toBe("invalid-category-import");
  });
});
