// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { loadLocale } from "../../shell/localisation";
import { render, type Rendered } from "../../shell/testing/render";
import { taskDefaults } from "../../tasks/taskRecord";
import { YearlyReview, dayCountText, taskCountText } from "./YearlyReview";

let view: Rendered | undefined;
beforeAll(() => loadLocale("en"));
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

const done = (id: string, ...completedDates: string[]) => ({
  ...taskDefaults(id, "2025-01-05T10:00:00"),
  isCompleted: true,
  completedDates,
});
const now = new Date("2025-03-12T15:00:00");
const cell = (day: string) => view!.container.querySelector(`[data-day="${day}"]`) as HTMLElement;
const selected = () =>
  view!.container.querySelector('[aria-pressed="true"]')?.getAttribute("data-day");

async function press(key: string) {
  await act(async () => {
    document.activeElement!.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true }));
  });
}

async function show(locale: string, tasks = [done("a", "2025-03-12"), done("b", "2025-01-01")]) {
  view = await render(<YearlyReview tasks={tasks} locale={locale} now={now} />);
  await act(async () => cell(selected()!).focus());
}

// A year of cells in jsdom is slow on a busy machine.
describe("YearlyReview heat map", { timeout: 20_000 }, () => {
  it("selects today and moves by day, week and to the ends of the year", async () => {
    await show("en");
    expect(selected()).toBe("2025-03-12");
    expect(cell("2025-03-12").tabIndex).toBe(0);
    expect(cell("2025-03-12").className).toBe("yr-heat-level-4");
    expect(cell("2025-12-31").className).toBe("yr-heat-level-0 yr-future");
    for (const [key, day] of [
      ["ArrowRight", "2025-03-13"],
      ["ArrowUp", "2025-03-06"],
      ["ArrowLeft", "2025-03-05"],
      ["ArrowDown", "2025-03-12"],
      ["End", "2025-12-31"],
      ["ArrowDown", "2025-12-31"],
      ["Home", "2025-01-01"],
      ["ArrowLeft", "2025-01-01"],
    ]) {
      await press(key);
      expect([key, selected(), document.activeElement?.getAttribute("data-day")]).toEqual([
        key,
        day,
        day,
      ]);
    }
    expect(view!.container.querySelector(".yr-day-detail")?.textContent).toContain(
      "January 1, 2025",
    );
  });

  it("moves forward with Arrow Left in a right-to-left locale", async () => {
    await show("he");
    await press("ArrowLeft");
    expect(selected()).toBe("2025-03-13");
  });

  it("offers this year and the last with no tasks, and says the year is empty", async () => {
    view = await render(<YearlyReview tasks={[]} locale="en" now={now} />);
    const options = [...view.container.querySelectorAll("option")].map((option) => option.value);
    expect(options).toEqual(["2025", "2024"]);
    expect(view.container.querySelector(".yr-empty")?.textContent).toBe(
      "No tasks were completed this year.",
    );
    expect(view.container.querySelector(".yr-calendar")).toBeNull();
  });
});

describe("YearlyReview texts", { timeout: 20_000 }, () => {
  beforeAll(() => Promise.all([loadLocale("zh-TW"), loadLocale("zh-CN")]));

  it.each([
    ["en", "Year in review", ["Health", "Uncategorized", "Side project"]],
    ["zh-TW", "年度回顧", ["健康", "未分類", "Side project"]],
    ["zh-CN", "年度回顾", ["健康", "未分类", "Side project"]],
  ])(
    "in %s read as texts, with built-in categories by their labels",
    async (locale, title, names) => {
      const tasks = [
        { ...done("a", "2025-03-12"), category: "健康" },
        { ...done("b", "2025-03-11"), category: "" },
        { ...done("c", "2025-01-01"), category: "Side project" },
      ];
      view = await render(<YearlyReview tasks={tasks} locale={locale} now={now} />);
      const text = view.container.textContent ?? "";
      expect(view.container.querySelector("h2")?.textContent).toBe(title);
      expect(text).not.toMatch(/\b[a-z]+[A-Z]?[a-z]*\.[a-z][A-Za-z]+\b/);
      const categories = [...view.container.querySelectorAll(".yr-categories li span:first-child")];
      expect(categories.map((item) => item.textContent).sort()).toEqual([...names].sort());
    },
  );
});

describe("YearlyReview counts", () => {
  beforeAll(() => Promise.all(["ru", "ar", "de"].map(loadLocale)));

  it.each([
    ["en", 1, "1 day", "1 task"],
    ["en", 5, "5 days", "5 tasks"],
    ["de", 1, "1 Tag", "1 Aufgabe"],
    ["ru", 1, "1 день", "1 задача"],
    ["ru", 3, "3 дня", "3 задачи"],
    ["ru", 5, "5 дней", "5 задач"],
    ["ru", 21, "21 день", "21 задача"],
    ["ar", 2, "# يومان", "# مهمتان"],
    ["ar", 3, "# أيام", "# مهام"],
    ["ar", 11, "# يومًا", "# مهمة"],
  ])("in %s for %i read %s and %s", (locale, count, days, tasks) => {
    // "#" stands for the count in the locale's digits.
    const number = count.toLocaleString(locale);
    expect(dayCountText(locale, count)).toBe(days.replace("#", number));
    expect(taskCountText(locale, count)).toBe(tasks.replace("#", number));
  });
});
