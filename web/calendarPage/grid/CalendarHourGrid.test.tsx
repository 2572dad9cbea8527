// @vitest-environment jsdom
import { act } from "react";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { render, type Rendered } from "../../shell/testing/render";
import { shiftDay } from "../../tasks/occurrences/dayShift";
import { createTask } from "../../tasks/taskRecord";
import type { Task } from "../../tasks/taskTypes";
import {
  CalendarHourGrid,
  type CalendarHourGridProps,
  type CalendarOccurrence,
} from "./CalendarHourGrid";

let view: Rendered | undefined;
const WEEK = [
  "2026-03-09",
  "2026-03-10",
  "2026-03-11",
  "2026-03-12",
  "2026-03-13",
  "2026-03-14",
  "2026-03-15",
];
const copy = { calendarTask: "View task", allDay: "All day", calendar: "Calendar" };

beforeAll(() => vi.useFakeTimers({ now: new Date("2026-03-11T22:00:00"), toFake: ["Date"] }));
afterAll(() => vi.useRealTimers());
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

function occurrence(id: string, fields: Partial<Task>, days: string[]): CalendarOccurrence {
  const task = createTask({ id, title: id, ...fields });
  return { task, source: task, visibleDays: days };
}

async function grid(props: Partial<CalendarHourGridProps>) {
  const calls: string[] = [];
  view = await render(
    <CalendarHourGrid
      days={WEEK}
      mode="week"
      date="2026-03-11"
      now={Date.now()}
      occurrences={[]}
      locale="en-US"
      copy={copy}
      isDone={() => false}
      timeLabel={() => ""}
      onDate={(day) => calls.push(`date ${day}`)}
      onOpen={(source) => calls.push(`open ${source.id}`)}
      {...props}
    />,
  );
  return { container: view.container, calls };
}

const fourAllDay = ["A", "B", "C", "D"].map((id) =>
  occurrence(id, { deadline: "2026-03-12" }, ["2026-03-12"]),
);

describe("CalendarHourGrid", () => {
  it("shows three all-day items and +1 in week mode, all in day mode", async () => {
    let { container, calls } = await grid({ occurrences: fourAllDay });
    const cell = container.querySelectorAll(".tw-tg-allday-cell")[3];
    expect(cell.querySelectorAll(".tw-calendar-task")).toHaveLength(3);
    await act(async () => cell.querySelector<HTMLElement>(".tw-day-more")!.click());
    expect(cell.querySelector(".tw-day-more")?.textContent).toBe("+1");
    expect(calls).toEqual(["date 2026-03-12"]);
    await view!.unmount();
    ({ container } = await grid({ occurrences: fourAllDay, mode: "day", days: ["2026-03-12"] }));
    expect(container.querySelectorAll(".tw-tg-allday-cell .tw-calendar-task")).toHaveLength(4);
    expect(container.querySelector(".tw-day-more")).toBeNull();
  });

  it("selects the day, then opens the task", async () => {
    const block = occurrence("Call", { startTime: "2026-03-10T09:00:00" }, ["2026-03-10"]);
    const { container, calls } = await grid({ occurrences: [block], timeLabel: () => "09:00" });
    const button = container.querySelector<HTMLElement>(".tw-tg-event")!;
    expect(button.getAttribute("title")).toBe("09:00 · Call");
    expect(button.getAttribute("aria-label")).toBe("View task: Call");
    expect(button.getAttribute("role")).toBe("button");
    expect([button.style.top, button.style.height]).toEqual(["432px", "20px"]);
    await act(async () => button.click());
    expect(calls).toEqual(["date 2026-03-10", "open Call"]);
  });

  it.each([
    ["Enter", {}, true],
    [" ", {}, true],
    ["Enter", { repeat: true }, false],
    ["Enter", { ctrlKey: true }, false],
    ["a", {}, false],
  ])("opens a block from the keyboard: %j %j", async (key, init, opens) => {
    const block = occurrence("Call", { startTime: "2026-03-10T09:00:00" }, ["2026-03-10"]);
    const { container, calls } = await grid({ occurrences: [block] });
    const button = container.querySelector<HTMLElement>(".tw-tg-event")!;
    const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init });
    await act(async () => void button.dispatchEvent(event));
    expect(calls).toEqual(opens ? ["date 2026-03-10", "open Call"] : []);
    expect(event.defaultPrevented).toBe(opens);
  });

  it("writes the time under the title of a long block and only the title in a short one", async () => {
    const long = occurrence(
      "Review",
      { startTime: "2026-03-10T09:00:00", endTime: "2026-03-10T10:30:00" },
      ["2026-03-10"],
    );
    const short = occurrence("Call", { startTime: "2026-03-10T14:00:00" }, ["2026-03-10"]);
    const { container } = await grid({ occurrences: [long, short], timeLabel: () => "9:00" });
    const blocks = [...container.querySelectorAll<HTMLElement>(".tw-tg-event")];
    expect(blocks.map((block) => [...block.children].map((child) => child.outerHTML))).toEqual([
      ["<strong>Review</strong>", "<span>9:00</span>"],
      [],
    ]);
    expect(blocks[1].textContent).toBe("Call");
    expect(blocks[1].className).toContain("tw-tg-short");
  });

  it("marks the header of today and the selected day, and names the lunar date", async () => {
    const lunar = new Map([
      ["2026-03-12", { compact: "廿四", numericDay: "24", full: "丙午年 · 正月廿四" }],
    ]);
    const { container } = await grid({ date: "2026-03-12", lunarDates: lunar });
    const heads = [...container.querySelectorAll(".tw-tg-day-head")];
    expect(heads[2].className).toBe("tw-tg-day-head tw-is-today");
    expect(heads[3].className).toBe("tw-tg-day-head tw-selected-date");
    expect(heads[3].querySelector("button")?.getAttribute("aria-label")).toBe(
      "Thursday, March 12, 丙午年 · 正月廿四",
    );
    expect(heads[3].querySelector(".tw-calendar-lunar-marker")?.textContent).toBe("廿四");
    expect(container.querySelector(".tw-tg-allday")).toBeNull();
  });

  it("writes the hour marks on the chosen clock", async () => {
    let { container } = await grid({ timeFormat: "24h" });
    const marks = () =>
      [...container.querySelectorAll(".tw-tg-hours span")].map((e) => e.textContent);
    expect(marks()).toHaveLength(23);
    expect(marks()[0]).toBe("01:00");
    await view!.unmount();
    ({ container } = await grid({ timeFormat: "12h" }));
    expect(marks()[12]).toBe("1 PM");
  });

  it("scrolls to two hours before a late now below the visible part", async () => {
    Object.defineProperty(HTMLElement.prototype, "clientHeight", {
      configurable: true,
      get: () => 480,
    });
    try {
      const { container } = await grid({});
      // 48 px an hour, ten hours visible: 22:00 lies below 08:00 + 10 h - 1 h, so 20:00 shows.
      expect(container.querySelector(".tw-tg-scroll")!.scrollTop).toBe(20 * 48);
    } finally {
      delete (HTMLElement.prototype as { clientHeight?: number }).clientHeight;
    }
  });
  it("shows overlapping occurrences of one series apart, and keeps their elements a week on", async () => {
    const series = createTask({ id: "Night", title: "Night" });
    const night = (day: string, next: string): CalendarOccurrence => ({
      task: { ...series, startTime: `${day}T22:00:00`, endTime: `${next}T02:00:00` },
      source: series,
      occurrenceDay: day,
      visibleDays: [day, next],
    });
    const week = (shift: number) => {
      const days = WEEK.map((day) => shiftDay(day, shift));
      return { days, occurrences: [night(days[1], days[2]), night(days[2], days[3])] };
    };
    const { container } = await grid(week(0));
    const blocks = () => [
      ...container.querySelectorAll(".tw-tg-column")[2].querySelectorAll(".tw-tg-event"),
    ];
    const before = blocks();
    expect(before.map((block) => (block as HTMLElement).style.top)).toEqual(["0px", "1056px"]);
    await view!.rerender(
      <CalendarHourGrid
        {...week(7)}
        mode="week"
        date="2026-03-18"
        now={Date.now()}
        locale="en-US"
        copy={copy}
        isDone={() => false}
        timeLabel={() => ""}
        onDate={() => {}}
        onOpen={() => {}}
      />,
    );
    expect(blocks()).toEqual(before);
    expect(blocks().every((block, index) => block === before[index])).toBe(true);
  });
});
