import { describe, expect, it } from "vitest";
import { MAX_RESULTS, movedSelection, searchCommands, type PaletteCommand } from "./paletteSearch";

const command = (id: string, label: string, rest: Partial<PaletteCommand> = {}) => ({
  id,
  label,
  run: () => {},
  ...rest,
});

const COMMANDS: PaletteCommand[] = [
  command("new", "New task", { keywords: "new add task 新增 任務" }),
  command("page:today", "Today"),
  command("task:1", "Buy milk", { detail: "Life · Completed", keywords: "two litres" }),
  command("task:2", "ISPARTA trip", { detail: "Work" }),
];

const ids = (query: string, locale = "en") =>
  searchCommands(COMMANDS, query, locale).map((found) => found.id);

describe("searchCommands", () => {
  it.each([
    ["", ["new", "page:today", "task:1", "task:2"]],
    ["   ", ["new", "page:today", "task:1", "task:2"]],
    ["  NEW   task ", ["new"]],
    ["add", ["new"]],
    ["任務", ["new"]],
    ["milk completed", ["task:1"]],
    ["litres", ["task:1"]],
    ["life milk", ["task:1"]],
    ["milk work", []],
    ["to", ["page:today"]],
    ["zzz", []],
  ])("%j finds %j", (query, expected) => {
    expect(ids(query)).toEqual(expected);
  });

  it("lower-cases with the locale's rules", () => {
    // In Turkish a capital I is a dotless ı.
    expect(ids("isparta", "en")).toEqual(["task:2"]);
    expect(ids("isparta", "tr")).toEqual([]);
    expect(ids("ISPARTA", "tr")).toEqual(["task:2"]);
    expect(ids("ısparta", "tr")).toEqual(["task:2"]);
  });

  it("keeps the list's order and the first 60 matches", () => {
    const many = Array.from({ length: 70 }, (_, i) => command(`task:${i}`, `Report ${i}`));
    const found = searchCommands(many, "report", "en");
    expect(found).toHaveLength(MAX_RESULTS);
    expect(found.map((entry) => entry.id)).toEqual(many.slice(0, 60).map((entry) => entry.id));
  });
});

describe("movedSelection", () => {
  it.each([
    [0, 5, 1, 1],
    [4, 5, 1, 0],
    [0, 5, -1, 4],
    [3, 5, -1, 2],
    [9, 5, 1, 0],
    [0, 0, 1, 0],
    [0, 1, -1, 0],
  ] as const)("from %i of %i by %i gives %i", (index, count, step, expected) => {
    expect(movedSelection(index, count, step)).toBe(expected);
  });
});
