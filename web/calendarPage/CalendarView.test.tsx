// @vitest-environment jsdom
import { act, useState } from "react";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { loadLocale } from "../shell/localisation";
import { fakeMatchMedia, render, type Rendered } from "../shell/testing/render";
import { buildTaskCopy } from "../tasks/copy/buildTaskCopy";
import { createTask } from "../tasks/taskRecord";
import type { Task } from "../tasks/taskTypes";
import { normalizeDiaryJournal } from "../trackers/diary/diaryJournal";
import { DEFAULT_PERIOD_SETTINGS, type PeriodSettings } from "../calendar/dayMath";
import type { CalendarMode } from "./calendarDays";
import { CalendarView, type CalendarViewProps } from "./CalendarView";

let view: Rendered | undefined;
const handlers = { onOpen: vi.fn(), onToggle: vi.fn(), onFocus: vi.fn(), onCreate: vi.fn() };

beforeAll(async () => {
  await Promise.all([loadLocale("en-US"), loadLocale("zh-TW")]);
  vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia);
  vi.useFakeTimers({ now: new Date("2026-03-11T15:20:00"), toFake: ["Date"] });
});

afterAll(() => vi.useRealTimers());

afterEach(async () => {
  await view?.unmount();
  view = undefined;
  vi.clearAllMocks();
});

const task = (id: string, fields: Partial<Task>) =>
  createTask({ id, title: id, taskType: "schedule", createdAt: "2026-01-01T00:00:00Z", ...fields });

function Harness(
  props: Partial<CalendarViewProps> & { initialDate: string; initialMode?: CalendarMode },
) {
  const [date, setDate] = useState(props.initialDate);
  const [mode, setMode] = useState<CalendarMode>(props.initialMode ?? "month");
  const locale = props.locale ?? "en-US";
  return (
    <CalendarView
      tasks={[]}
      locale={locale}
      copy={buildTaskCopy(locale)}
      timeFormat="24h"
      showDiary
      diary={{ owner: "guest", userId: null, cloud: null }}
      diaryJournal={normalizeDiaryJournal({})}
      onDiaryChange={() => {}}
      {...handlers}
      {...props}
      date={date}
      onDateChange={setDate}
      mode={mode}
      onModeChange={setMode}
    />
  );
}

async function calendar(props: Parameters<typeof Harness>[0]) {
  view = await render(<Harness {...props} />);
  return view.container;
}

const byName = (container: HTMLElement, name: string) =>
  [...container.querySelectorAll<HTMLElement>("button, input")].find(
    (element) => element.getAttribute("aria-label") === name || element.textContent === name,
  )!;
const click = (element: Element) => act(async () => (element as HTMLElement).click());
const cell = (container: HTMLElement, day: string) =>
  container.querySelector<HTMLElement>(`.tw-calendar-cell[data-day="${day}"]`)!;
const heading = (container: HTMLElement) => container.querySelector("h2")!.textContent;

describe("CalendarView", () => {
  it("steps a month from 31 January to 28 February and back", async () => {
    const container = await calendar({ initialDate: "2026-01-31" });
    expect(heading(container)).toBe("January 2026");
    await click(byName(container, "Next period"));
    expect(heading(container)).toBe("February 2026");
    expect(cell(container, "2026-02-28").classList).toContain("tw-selected-date");
    await click(byName(container, "Previous period"));
    expect(cell(container, "2026-01-28").classList).toContain("tw-selected-date");
    await click(byName(container, "Today"));
    expect(cell(container, "2026-03-11").className).toBe(
      "tw-calendar-cell tw-selected-date tw-is-today",
    );
  });

  it("lays out March 2026 from 23 February with a Monday start", async () => {
    const container = await calendar({ initialDate: "2026-03-18" });
    const cells = [...container.querySelectorAll<HTMLElement>(".tw-calendar-cell")];
    expect(cells).toHaveLength(42);
    expect(cells[0].dataset.day).toBe("2026-02-23");
    expect(cells[0].classList).toContain("tw-other-month");
    expect([...container.querySelectorAll(".tw-month-weekday")].map((e) => e.textContent)).toEqual([
      "Mon",
      "Tue",
      "Wed",
      "Thu",
      "Fri",
      "Sat",
      "Sun",
    ]);
  });

  it("shows three of a day's five tasks and +2, which selects the day", async () => {
    const tasks = [1, 2, 3, 4, 5].map((n) =>
      task(`Task ${n}`, { startTime: `2026-03-20T0${n}:00:00` }),
    );
    const container = await calendar({ initialDate: "2026-03-11", tasks });
    const day = cell(container, "2026-03-20");
    expect([...day.querySelectorAll(".tw-calendar-task")].map((e) => e.textContent)).toEqual([
      "Task 1",
      "Task 2",
      "Task 3",
    ]);
    expect(day.querySelector(".tw-calendar-task")?.getAttribute("title")).toBe("01:00 · Task 1");
    await click(day.querySelector(".tw-day-more")!);
    expect(day.classList).toContain("tw-selected-date");
    expect(container.querySelectorAll(".tw-calendar-agenda .tw-row")).toHaveLength(5);
  });

  it("opens a task from its cell and selects its day", async () => {
    const dentist = task("Dentist", { startTime: "2026-03-20T09:00:00" });
    const container = await calendar({ initialDate: "2026-03-11", tasks: [dentist] });
    await click(byName(container, "View task: Dentist"));
    expect(handlers.onOpen).toHaveBeenCalledWith(dentist, undefined);
    expect(cell(container, "2026-03-20").classList).toContain("tw-selected-date");
  });

  it("shows a two-day all-day task on both days and in both agendas", async () => {
    const trip = task("Trip", {
      scheduledStart: "2026-03-12",
      scheduledEnd: "2026-03-13",
      calendarAllDay: true,
    });
    const container = await calendar({ initialDate: "2026-03-12", tasks: [trip] });
    for (const day of ["2026-03-12", "2026-03-13"]) {
      expect(cell(container, day).textContent).toContain("Trip");
      await click(cell(container, day));
      expect(container.querySelector(".tw-calendar-agenda")?.textContent).toContain("Trip");
    }
    expect(cell(container, "2026-03-14").textContent).not.toContain("Trip");
  });

  it("writes the empty agenda and creates a task", async () => {
    const container = await calendar({ initialDate: "2026-03-11" });
    expect(container.querySelector(".tw-calendar-agenda h3")?.textContent).toBe(
      "Wednesday, March 11",
    );
    expect(container.textContent).toContain("No tasks scheduled for this day.");
    await click(byName(container, "New Task"));
    expect(handlers.onCreate).toHaveBeenCalledOnce();
  });

  it("shows lunar labels when they are switched on", async () => {
    const container = await calendar({
      initialDate: "2025-10-06",
      locale: "zh-TW",
      calendarLunarDates: true,
    });
    const marker = cell(container, "2025-10-06").querySelector(".tw-calendar-lunar-marker");
    expect(marker?.textContent).toBe("十五");
    expect(container.querySelector(".tw-calendar-agenda-lunar")?.textContent).toContain("八月十五");
    await view!.unmount();
    const plain = await calendar({ initialDate: "2025-10-06", locale: "zh-TW" });
    expect(plain.querySelector(".tw-calendar-lunar-marker")).toBeNull();
  });

  it.each<[string, Partial<PeriodSettings>, boolean]>([
    ["tracking on", {}, true],
    ["tracking off", { personalEnabled: false }, false],
    ["not on the calendar", { showOnCalendar: false }, false],
    ["a male profile", { gender: "male" }, false],
  ])("period markers with %s", async (_, settings, shown) => {
    const container = await calendar({
      initialDate: "2026-03-11",
      periodLog: { records: [{ start: "2026-03-02", end: "2026-03-06" }] },
      periodSettings: { ...DEFAULT_PERIOD_SETTINGS, ...settings },
    });
    const marker = cell(container, "2026-03-03").querySelector(".tw-period-marker");
    expect(marker !== null).toBe(shown);
    if (shown) {
      expect(marker?.className).toBe("tw-period-marker tw-period-marker--actual");
      expect(marker?.getAttribute("aria-label")).toBe("Period day 2");
    }
    // The legend names the kinds of dot the grid shows (no ovulation by default), and is
    // absent with none.
    const legend = [...container.querySelectorAll(".tw-period-legend li")].map(
      (item) => item.textContent,
    );
    if (shown) expect(legend).toEqual(["Period", "Expected period"]);
    else expect(legend).toEqual([]);
  });

  it("switches the side column to the diary, and has no tabs when the diary is hidden", async () => {
    const container = await calendar({ initialDate: "2026-03-11" });
    await click(byName(container, "Diary"));
    expect(container.querySelector(".tw-calendar-agenda")).toBeNull();
    expect(container.querySelector("textarea")).not.toBeNull();
    await view!.unmount();
    const hidden = await calendar({ initialDate: "2026-03-11", showDiary: false });
    expect(hidden.querySelector('[role="tablist"]')).toBeNull();
    expect(hidden.querySelector(".tw-calendar-agenda")).not.toBeNull();
  });

  it("reads the diary as stored and hands its changes back on the stored value", async () => {
    // The older form of the journal: the days directly, without an entries member.
    const stored = { "2026-03-11": { text: "Earlier note" }, "2026-03-10": { text: "Older" } };
    const onDiaryChange = vi.fn();
    const container = await calendar({
      initialDate: "2026-03-11",
      diaryJournal: stored,
      onDiaryChange,
    });
    await click(byName(container, "Diary"));
    const textarea = container.querySelector("textarea")!;
    expect(textarea.value).toBe("Earlier note");
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!.call(
        textarea,
        "A walk",
      );
      textarea.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await click(byName(container, "Save"));
    expect(onDiaryChange).toHaveBeenCalledTimes(1);
    const journal = onDiaryChange.mock.calls[0][0](stored);
    expect(journal.entries["2026-03-11"].text).toBe("A walk");
    expect(journal.entries["2026-03-10"].text).toBe("Older");
  });

  it("switches to the week and day hour grids", async () => {
    const tasks = [
      task("Standup", { startTime: "2026-03-11T09:00:00", endTime: "2026-03-11T09:15:00" }),
    ];
    const container = await calendar({ initialDate: "2026-03-11", tasks });
    await click(byName(container, "Week"));
    const grid = container.querySelector(".tw-timegrid")!;
    expect(grid.className).toBe("tw-timegrid tw-timegrid--week");
    expect(byName(container, "Week").getAttribute("aria-pressed")).toBe("true");
    const columns = [...container.querySelectorAll(".tw-tg-column")];
    expect(columns).toHaveLength(7);
    // Wednesday is the third column of a Monday week; only it has the now line.
    expect(columns.map((column) => column.querySelector(".tw-tg-now") !== null)).toEqual([
      false,
      false,
      true,
      false,
      false,
      false,
      false,
    ]);
    const block = columns[2].querySelector<HTMLElement>(".tw-tg-event")!;
    expect(block.className).toBe("tw-calendar-task tw-tg-event tw-tg-short");
    await click(byName(container, "Next period"));
    expect(container.querySelector(".tw-tg-now")).toBeNull();
    await click(byName(container, "Day"));
    expect(container.querySelectorAll(".tw-tg-column")).toHaveLength(1);
    expect(container.querySelector(".tw-tg-day-head")?.textContent).toContain("Wednesday");
  });
});
