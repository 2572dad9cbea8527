// @vitest-environment jsdom
import { act, useRef, useState } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { loadLocale } from "../../shell/localisation";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";
import { createTask } from "../taskRecord";
import { createAccount } from "../workspace";
import type { Account } from "../workspaceTypes";
import { accountCategories } from "./accountCategories";
import { applyCategoryChange, type CategoryChange } from "./categoryChange";
import { CategoryEditor } from "./CategoryEditor";

const NOW = new Date("2026-05-01T10:00:00.000Z");
const UNIQUE = "Use a unique category name and choose a main category as its parent.";

let view: Rendered;
let current: Account;
let changes: CategoryChange[];
let answer: boolean;
let questions: string[];

beforeAll(() => Promise.all([loadLocale("en"), loadLocale("zh-TW")]), 60_000);
beforeEach(() => {
  vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia);
  changes = [];
  answer = true;
  questions = [];
});
afterEach(async () => {
  await view?.unmount();
  vi.unstubAllGlobals();
});

// The settings page's part: each change applied at once, throwing when refused.
function Host({ initial, locale, refuse }: { initial: Account; locale: string; refuse?: boolean }) {
  const [account, setAccount] = useState(initial);
  const latest = useRef(initial);
  current = account;
  return (
    <CategoryEditor
      account={account}
      locale={locale}
      confirm={(question) => {
        questions.push(question);
        return answer;
      }}
      onChange={(change) => {
        changes.push(change);
        if (refuse) throw new Error("invalid-category-change");
        latest.current = applyCategoryChange(latest.current, change, NOW);
        setAccount(latest.current);
      }}
    />
  );
}

async function show(initial: Account = createAccount(), locale = "en", refuse = false) {
  view = await render(<Host initial={initial} locale={locale} refuse={refuse} />);
}

const $ = <T extends HTMLElement = HTMLElement>(selector: string) =>
  view.container.querySelector<T>(selector)!;
const rows = () =>
  [...view.container.querySelectorAll(".desktop-category")].map(
    (row) => (row.classList.contains("is-child") ? "  " : "") + row.textContent,
  );
const nameField = () => $<HTMLInputElement>(".desktop-category-form input");
const parentField = () => $<HTMLSelectElement>(".desktop-category-form select");
const message = () => $('[role="alert"]').textContent;
const button = (name: string) =>
  [...view.container.querySelectorAll("button")].find(
    (b) => b.getAttribute("aria-label") === name || b.textContent === name,
  )!;

async function fill(name: string, parent = "") {
  await act(async () => {
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    setValue.call(nameField(), name);
    nameField().dispatchEvent(new Event("input", { bubbles: true }));
  });
  await act(async () => {
    parentField().value = parent;
    parentField().dispatchEvent(new Event("change", { bubbles: true }));
  });
}

async function submit() {
  await act(async () => {
    $<HTMLFormElement>(".desktop-category-form").requestSubmit();
  });
}

const withCategories = (...steps: CategoryChange[]) =>
  steps.reduce((account, step) => applyCategoryChange(account, step, NOW), createAccount());

describe("CategoryEditor", () => {
  it("lists the main categories with their children by their shown names", async () => {
    await show(withCategories({ type: "add", name: "Gym", parent: "健康" }));
    expect($("h2").textContent).toBe("Categories and subcategories");
    expect(rows()).toEqual(["Life", "Health", "  Gym"]);
    expect(button("Edit: Life")).toBeDefined();
    expect(button("Delete: Gym")).toBeDefined();
    expect([...parentField().options].map((option) => option.text)).toEqual([
      "Main category",
      "Life",
      "Health",
    ]);
  });

  it("adds a subcategory and resets the form", async () => {
    await show();
    // Without a name, Add changes nothing and leads to the name box.
    await fill("   ", "");
    nameField().blur();
    await submit();
    expect(changes).toEqual([]);
    expect(document.activeElement).toBe(nameField());
    await fill("  Gym ", "健康");
    await submit();
    expect(changes).toEqual([{ type: "add", name: "Gym", parent: "健康" }]);
    expect(rows()).toEqual(["Life", "Health", "  Gym"]);
    expect(nameField().value).toBe("");
    expect(parentField().value).toBe("");
    expect(document.activeElement).toBe(nameField());
  });

  it("adds a built-in category typed by its shown name under its stored name", async () => {
    await show();
    await fill("Work");
    await submit();
    expect(changes).toEqual([{ type: "add", name: "工作", parent: "" }]);
    expect(rows()).toEqual(["Life", "Health", "Work"]);
  });

  it.each([
    ["the shown name of a built-in", "Life", "en"],
    ["the stored name of a built-in", "生活", "en"],
    ["the name of another category", "Gym", "en"],
    ["the uncategorised name", "Uncategorized", "en"],
    ["a built-in's name in Chinese", "生活", "zh-TW"],
  ])("refuses %s", async (_, name, locale) => {
    const initial = withCategories({ type: "add", name: "Gym", parent: "" });
    await show(initial, locale);
    await fill(name);
    await submit();
    expect(changes).toEqual([]);
    expect(current).toBe(initial);
    expect(message()).toBe(
      locale === "en" ? UNIQUE : "請使用不同的分類名稱，並選擇主分類作為所屬分類。",
    );
  });

  it("treats a user category named like a built-in's label as a duplicate", async () => {
    const initial = withCategories({ type: "add", name: "Work", parent: "" });
    await show(initial);
    await fill("Work");
    await submit();
    expect(changes).toEqual([]);
    expect(message()).toBe(UNIQUE);
  });

  it("renames to the same name with only a new parent, and moves a child to the top", async () => {
    await show(withCategories({ type: "add", name: "Gym", parent: "" }));
    await act(async () => button("Edit: Gym").click());
    expect(nameField().value).toBe("Gym");
    expect(button("Save")).toBeDefined();
    await fill("Gym", "生活");
    await submit();
    expect(changes.at(-1)).toEqual({
      type: "rename",
      name: "Gym",
      nextName: "Gym",
      parent: "生活",
    });
    expect(rows()).toEqual(["Life", "  Gym", "Health"]);

    await act(async () => button("Edit: Gym").click());
    expect(parentField().value).toBe("生活");
    await fill("Fitness", "");
    await submit();
    expect(changes.at(-1)).toEqual({
      type: "rename",
      name: "Gym",
      nextName: "Fitness",
      parent: "",
    });
    expect(rows()).toEqual(["Life", "Health", "Fitness"]);
  });

  it.each([
    ["a user's own category named like a built-in's label", "Work", "Work", "Work"],
    ["a built-in category shown by its label", "Health", "健康", "Health"],
  ])("keeps the stored name of %s when only its parent changes", async (_, label, stored) => {
    await show(withCategories({ type: "add", name: "Work", parent: "" }));
    await act(async () => button(`Edit: ${label}`).click());
    expect(nameField().value).toBe(label);
    await fill(label, "生活");
    await submit();
    expect(changes.at(-1)).toEqual({
      type: "rename",
      name: stored,
      nextName: stored,
      parent: "生活",
    });
    expect(rows()).toContain(`  ${label}`);
  });

  it("keeps a parent category from getting a parent of its own", async () => {
    await show(withCategories({ type: "add", name: "Gym", parent: "健康" }));
    await act(async () => button("Edit: Health").click());
    expect(parentField().disabled).toBe(true);
    expect([...parentField().options].map((option) => option.value)).toEqual(["", "生活"]);
    await act(async () => button("Cancel").click());
    expect(parentField().disabled).toBe(false);
    expect(nameField().value).toBe("");
  });

  it("shows the unique-name message when the category rules refuse the change", async () => {
    await show(createAccount(), "en", true);
    await fill("Gym");
    await submit();
    expect(changes).toHaveLength(1);
    expect(message()).toBe(UNIQUE);
    expect(nameField().value).toBe("Gym");
  });

  it("removes a main category after asking by its stored name; its children stay", async () => {
    const initial = withCategories({ type: "add", name: "Gym", parent: "健康" });
    initial.tasks = [{ ...createTask({ title: "Run", category: "健康" }), id: "t1" }];
    await show(initial);

    answer = false;
    await act(async () => button("Delete: Health").click());
    expect(questions).toEqual([
      "Delete “健康”? Its tasks will become uncategorized. Subcategories will remain as main categories.",
    ]);
    expect(changes).toEqual([]);

    answer = true;
    await act(async () => button("Delete: Health").click());
    expect(changes).toEqual([{ type: "remove", name: "健康" }]);
    expect(rows()).toEqual(["Life", "Gym"]);
    expect(current.tasks[0].category).toBe("未分類");
    expect(accountCategories(current).categoryParents).toEqual({});
  });

  it("resets the form when the edited category is removed, and reports a refused removal", async () => {
    await show(withCategories({ type: "add", name: "Gym", parent: "" }));
    await act(async () => button("Edit: Gym").click());
    await act(async () => button("Delete: Gym").click());
    expect(nameField().value).toBe("");
    expect(button("Add")).toBeDefined();

    await view.unmount();
    await show(createAccount(), "en", true);
    await act(async () => button("Delete: Life").click());
    expect(message()).toBe("Could not update categories. Please retry.");
  });
});
