// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { render, type Rendered } from "../shell/testing/render";
import { taskDefaults } from "../tasks/taskRecord";
import type { Task } from "../tasks/taskTypes";
import type { TrashItem } from "../tasks/trash/trash";
import { ToolsPanel, type ToolsPanelProps } from "./ToolsPanel";

let view: Rendered;
// Draws the panel again over the stored values, as the frame does after a change.
let redraw = async () => {};

afterEach(async () => {
  await view?.unmount();
});

const NOW = new Date(2025, 2, 12, 10, 0); // Wednesday 2025-03-12, 10:00 local

type Stored = Record<string, unknown>;

interface Harness {
  stored: Stored;
  props: Partial<ToolsPanelProps>;
  calls: Record<string, unknown[]>;
}

// The panel over a stored preferences object that its change functions write to.
async function open(stored: Stored = {}, props: Partial<ToolsPanelProps> = {}): Promise<Harness> {
  const calls: Record<string, unknown[]> = {};
  const record = (name: string) => (value: unknown) => {
    (calls[name] ??= []).push(value);
  };
  const change = (key: string) => (edit: (value: unknown) => unknown) => {
    stored[key] = edit(stored[key]);
  };
  const panel = () => (
    <ToolsPanel
      cloud={null}
      locale="en"
      tasks={[]}
      ownApiKey=""
      initialAnniversaries={stored.anniversaries}
      initialLifeClock={stored.lifeClock}
      initialWorkCountdown={stored.workCountdown}
      attachmentGcConfig={stored.attachmentGcConfig}
      uiPreferences={stored.appViewPrefs}
      trashItems={[]}
      salaryCurrency="TWD"
      onAnniversariesChange={change("anniversaries")}
      onLifeClockChange={change("lifeClock")}
      onWorkCountdownChange={change("workCountdown")}
      onAttachmentGcChange={change("attachmentGcConfig")}
      onUiPreferencesChange={change("appViewPrefs")}
      onAddMemo={record("addMemo")}
      onToggleMemo={record("toggleMemo")}
      onDeleteMemo={record("deleteMemo")}
      onDeleteRecurringSeries={record("deleteSeries")}
      onRestoreTrashItem={record("restore")}
      onPurgeTrashItem={record("purge")}
      onRunAttachmentGcNow={async () => undefined}
      now={() => NOW}
      {...props}
    />
  );
  view = await render(panel());
  redraw = () => view.rerender(panel());
  return { stored, props, calls };
}

const $ = (selector: string) => view.container.querySelector<HTMLElement>(selector);
const all = (selector: string) => [...view.container.querySelectorAll<HTMLElement>(selector)];
const texts = (selector: string) => all(selector).map((element) => element.textContent);
const button = (name: string) => all("button").find((element) => element.textContent === name)!;
const labelled = (label: string) =>
  all("label")
    .find((element) => element.textContent?.startsWith(label))!
    .querySelector("input")!;

async function type(element: HTMLInputElement | HTMLSelectElement, value: string) {
  const prototype = Object.getPrototypeOf(element) as object;
  Object.getOwnPropertyDescriptor(prototype, "value")!.set!.call(element, value);
  await act(async () => {
    element.dispatchEvent(
      new Event(element instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }),
    );
  });
  await redraw();
}

async function click(element: HTMLElement) {
  await act(async () => element.click());
  await redraw();
}

async function showTab(key: string) {
  await click($(`[role="tab"][data-tab="${key}"]`)!);
}

function task(id: string, fields: Partial<Task> = {}): Task {
  return { ...taskDefaults(id, "2025-01-01T00:00:00.000Z"), title: id, ...fields };
}

describe("tabs", () => {
  it.each([
    [
      "en",
      [
        "Anniversaries",
        "Life Clock",
        "Work",
        "Memos (1)",
        "Recurring (1)",
        "Trash (2)",
        "Portrait",
        "Display & GC",
      ],
    ],
    [
      "zh-TW",
      [
        "紀念日",
        "生命時鐘",
        "下班 / 發薪",
        "備忘錄 (1)",
        "週期系列 (1)",
        "垃圾桶 (2)",
        "週報畫像",
        "顯示與儲存",
      ],
    ],
  ])("shows the eight tabs with their counts in %s", async (locale, labels) => {
    const trash: TrashItem[] = [
      { id: "a", title: "A", deletedAt: "2025-03-01T00:00:00.000Z" },
      { id: "b", title: "B", deletedAt: "2025-03-02T00:00:00.000Z" },
    ];
    await open(
      {},
      {
        locale,
        trashItems: trash,
        tasks: [
          task("memo", { structure: { memo: { enabled: true } } }),
          task("weekly", { recurrenceFrequency: "weekly" }),
          task("plain"),
        ],
      },
    );
    expect(texts('[role="tab"]')).toEqual(labels);
    expect($('[role="tab"].is-active')?.textContent).toBe(labels[0]);
  });
});

describe("anniversaries", () => {
  it("adds a count-up first in the stored list and shows its days and next milestone", async () => {
    const earlier = {
      id: "old",
      title: "Wedding",
      date: "2020-05-20",
      mode: "countdown",
      createdAt: "2020-01-01T00:00:00.000Z",
    };
    const { stored } = await open({ anniversaries: [earlier] });
    await click(button("Add"));
    expect(stored.anniversaries).toEqual([earlier]);

    await type($('[aria-label="Title"]') as HTMLInputElement, "  Started running ");
    await type($('[aria-label="Date"]') as HTMLInputElement, "");
    await click(button("Add"));
    expect(stored.anniversaries).toEqual([earlier]);

    await type($('[aria-label="Date"]') as HTMLInputElement, "2025-03-12");
    await type($('[aria-label="Mode"]') as HTMLSelectElement, "countUp");
    await click(button("Add"));
    const [added] = stored.anniversaries as Record<string, unknown>[];
    expect(added).toMatchObject({
      title: "Started running",
      date: "2025-03-12",
      mode: "countUp",
      repeatsYearly: true,
      lunar: false,
      createdAt: NOW.toISOString(),
      updatedAt: NOW.toISOString(),
    });
    expect(added.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(($('[aria-label="Title"]') as HTMLInputElement).value).toBe("");
    // The wedding's return (69 days) comes before the hundredth day (99 days).
    expect(texts(".tool-list li > span")).toEqual([
      "Wedding · May 20, 2020 (69d)",
      "Started running · Mar 12, 2025 (1d) Next milestone: day 100",
    ]);
  });

  it("keeps an anniversary added elsewhere meanwhile and deletes only the chosen one", async () => {
    const { stored } = await open({});
    stored.anniversaries = [
      { id: "elsewhere", title: "Elsewhere", date: "2025-04-01", mode: "countdown" },
      { id: "gone", title: "Gone", date: "2025-05-01", mode: "countdown" },
    ];
    await type($('[aria-label="Title"]') as HTMLInputElement, "Here");
    await click(button("Add"));
    await click($('[aria-label="Delete Gone"]')!);
    expect((stored.anniversaries as { title: string }[]).map((item) => item.title)).toEqual([
      "Elsewhere",
      "Here",
    ]);
  });
});

describe("life clock", () => {
  // Ten hours into the 41st year of life.
  it("reads 12:00 and 50% on the 40th birthday of 80", async () => {
    await open({ lifeClock: { birthDate: "1985-03-12", lifespanYears: 80 } });
    await showTab("lifeClock");
    expect(texts(".tool-metrics > *")).toEqual(["12:00", "50% elapsed", "Age 40"]);
  });

  it("stores a typed lifespan clamped and shows overtime", async () => {
    const { stored } = await open({ lifeClock: { birthDate: "1940-03-12", lifespanYears: 80 } });
    await showTab("lifeClock");
    expect(texts(".tool-metrics > *")[0]).toBe("Overtime Year 6");
    await type(labelled("Lifespan"), "120");
    expect(stored.lifeClock).toEqual({ birthDate: "1940-03-12", lifespanYears: 100 });
    expect(texts(".tool-metrics > *")[0]).toBe("20:24");
    await type(labelled("Lifespan"), "55");
    expect(stored.lifeClock).toEqual({ birthDate: "1940-03-12", lifespanYears: 60 });
  });

  it("starts from 1995-01-01 and 80 without a stored clock and shows nothing for a future birth", async () => {
    const { stored } = await open({});
    await showTab("lifeClock");
    expect(labelled("Birth date").value).toBe("01/01/1995");
    await type(labelled("Birth date"), "2030-01-01");
    expect(stored.lifeClock).toEqual({ birthDate: "2030-01-01", lifespanYears: 80 });
    expect($(".tool-metrics")).toBeNull();
  });
});

describe("work", () => {
  const schedule = { start: "09:00", end: "18:00", workdays: [1, 2, 3, 4, 5], payday: 25 };

  it("shows the phase, the minutes to the next change and the payday", async () => {
    await open({ workCountdown: schedule });
    await showTab("workCountdown");
    expect(texts(".tool-metrics > *")).toEqual(["At work", "480m to next change", "Payday Mar 25"]);
  });

  it("writes changes over the stored schedule and keeps an invalid one out", async () => {
    const { stored } = await open({ workCountdown: { ...schedule, mode: "weekly" } });
    await showTab("workCountdown");
    stored.workCountdown = { ...schedule, payday: 10 }; // changed elsewhere meanwhile
    await type(labelled("Monthly pay"), "22000");
    expect(stored.workCountdown).toMatchObject({
      payday: 10,
      monthlySalary: 22000,
      currencyCode: "TWD",
    });
    // One of nine hours of one of March's 21 working days.
    expect(texts(".tool-metrics > *")).toContain("Earned today: NT$116");

    await type(labelled("End"), "09:00");
    expect(stored.workCountdown).toMatchObject({ start: "09:00", end: "18:00" });
    await type(labelled("Monthly pay"), "0");
    expect(stored.workCountdown).not.toHaveProperty("monthlySalary");
    expect(stored.workCountdown).not.toHaveProperty("currencyCode");
  });
});

describe("task lists", () => {
  it("adds, toggles and deletes memos", async () => {
    const { calls } = await open(
      {},
      { tasks: [task("m1", { structure: { memo: { enabled: true } }, isCompleted: true })] },
    );
    await showTab("memos");
    const input = $('[aria-label="New memo"]') as HTMLInputElement;
    await type(input, "   ");
    await click(button("Add"));
    await type(input, "  Buy milk ");
    await click(button("Add"));
    expect(calls.addMemo).toEqual(["Buy milk"]);
    expect(input.value).toBe("");
    const checkbox = $(".tool-list input[type=checkbox]") as HTMLInputElement;
    expect(checkbox.checked).toBe(true);
    await click(checkbox);
    await click($('[aria-label="Delete m1"]')!);
    expect(calls.toggleMemo).toEqual(["m1"]);
    expect(calls.deleteMemo).toEqual(["m1"]);
  });

  it("lists recurring series with their frequency and deletes a whole series", async () => {
    const { calls } = await open(
      {},
      {
        tasks: [
          task("weekly", { recurrenceFrequency: "weekly" }),
          task("ruled", { recurringDays: [1, 3] }),
        ],
      },
    );
    await showTab("recurring");
    expect(texts(".tool-list li > span")).toEqual(["weekly · weekly", "ruled · custom"]);
    await click(all("button").filter((element) => element.textContent === "Delete series")[1]);
    expect(calls.deleteSeries).toEqual(["ruled"]);
  });

  it("says so when the trash is empty and when no weekly portrait can be made yet", async () => {
    await open({});
    await showTab("trash");
    expect(texts(".tool-empty")).toEqual(["The trash is empty"]);
    await showTab("portrait");
    expect(texts(".tool-empty")).toEqual([
      "Sign in or add your own key to generate a weekly portrait.",
    ]);
  });

  it("lists trash items by title and day and restores or purges one", async () => {
    const { calls } = await open(
      {},
      { trashItems: [{ id: "t1", title: "Dentist", deletedAt: "2025-03-05T23:30:00.000Z" }] },
    );
    await showTab("trash");
    expect(texts(".tool-list li > span")).toEqual(["Dentist · 2025-03-05"]);
    await click(button("Restore"));
    await click(button("Delete forever"));
    expect(calls.restore).toEqual(["t1"]);
    expect(calls.purge).toEqual(["t1"]);
  });
});

describe("weekly portrait", () => {
  const UNAVAILABLE = "No weekly portrait is available.";
  const tasks = [task("done", { isCompleted: true, completedDates: ["2025-03-11"] })];

  it.each([
    ["no cloud client, an own key", null, "key", UNAVAILABLE],
    ["a client without a portrait request", {}, "", UNAVAILABLE],
    ["an empty answer", { askWeeklyPortrait: async () => "  " }, "", UNAVAILABLE],
    ["an answer", { askWeeklyPortrait: async () => " A calm week. " }, "", "A calm week."],
  ])("with %s shows %j", async (_, cloud, ownApiKey, shown) => {
    await open({}, { cloud, ownApiKey, tasks });
    await showTab("portrait");
    await click(button("Generate Weekly Portrait"));
    expect($(".portrait-output")?.textContent).toBe(shown);
    expect($('[role="alert"]')).toBeNull();
  });

  it("asks with this week's counts and the own key", async () => {
    const ask = vi.fn(async () => "ok");
    await open(
      { appViewPrefs: { weekStart: "sunday" } },
      {
        cloud: { askWeeklyPortrait: ask },
        ownApiKey: "sk-own",
        tasks: [
          ...tasks,
          task("last-week", { isCompleted: true, completedDates: ["2025-03-01"] }),
          task("open", { scheduledStart: "2025-03-15T09:00:00" }),
        ],
        locale: "zh-TW",
      },
    );
    await showTab("portrait");
    await click(button("產生本週畫像"));
    expect(ask).toHaveBeenCalledWith(
      "Summarize the user's week briefly in zh-TW: completed=1, remaining=1, activeHabits=0.",
      "sk-own",
    );
  });

  it.each([
    ["its message", new Error("quota-exceeded"), "quota-exceeded"],
    ["the general text without one", new Error(""), "Failed to generate portrait"],
  ])("shows a failure as %s", async (_, failure, shown) => {
    await open({}, { cloud: { askWeeklyPortrait: async () => Promise.reject(failure) } });
    await showTab("portrait");
    await click(button("Generate Weekly Portrait"));
    expect($('[role="alert"]')?.textContent).toBe(shown);
    expect($(".portrait-output")).toBeNull();
  });

  it("cannot run without a cloud client or an own key", async () => {
    await open({});
    await showTab("portrait");
    expect((button("Generate Weekly Portrait") as HTMLButtonElement).disabled).toBe(true);
  });
});

describe("display and storage", () => {
  it("applies each change to the stored preferences as they are now", async () => {
    const { stored } = await open({ appViewPrefs: { timeFormat: "24h" } });
    await showTab("prefs");
    stored.appViewPrefs = { timeFormat: "24h", weekStart: "sunday", extra: true };
    await type(all("select")[0] as HTMLSelectElement, "12h");
    await click(labelled("Diary"));
    expect(stored.appViewPrefs).toEqual({
      timeFormat: "12h",
      weekStart: "sunday",
      homeRecentRange: "week",
      sectionVisibility: {
        habits: true,
        expenses: true,
        period: true,
        diary: false,
        wishlist: true,
      },
      extra: true,
    });
    expect((all("select")[1] as HTMLSelectElement).value).toBe("sunday");
  });

  it("changes the clean-up settings and reports a clean-up run", async () => {
    let answer: { removedCount: number } | undefined = { removedCount: 2 };
    const { stored } = await open(
      { attachmentGcConfig: { autoEnabled: false, retentionDays: 30 } },
      { onRunAttachmentGcNow: async () => answer },
    );
    await showTab("prefs");
    await click(labelled("Auto clean"));
    await type(all("select")[3] as HTMLSelectElement, "90");
    expect(stored.attachmentGcConfig).toEqual({ autoEnabled: true, retentionDays: 90 });
    await click(button("Clean Now"));
    expect($('[role="status"]')?.textContent).toBe("Removed 2 attachments");
    answer = undefined;
    await click(button("Clean Now"));
    expect($('[role="status"]')).toBeNull();
  });
});
