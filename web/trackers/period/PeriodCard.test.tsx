// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { DEFAULT_PERIOD_SETTINGS, type PeriodLog } from "../../calendar/dayMath";
import { loadLocale } from "../../shell/localisation";
import { render, type Rendered } from "../../shell/testing/render";
import { createAccount } from "../../tasks/workspace";
import type { Account } from "../../tasks/workspaceTypes";
import { logCustomDate } from "./customDate";
import { PeriodCard } from "./PeriodCard";
import type { GenderCallbacks } from "./useGenderSync";

let view: Rendered | undefined;
beforeAll(() => loadLocale("en"));
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

const female = (periodLog: PeriodLog = { records: [] }): Account => ({
  ...createAccount(),
  periodLog,
  periodSettings: { ...DEFAULT_PERIOD_SETTINGS, gender: "female" },
});

async function mount(
  initial: Account,
  today: string,
  confirm?: (message: string) => boolean,
  locale = "en",
  gender: GenderCallbacks = {},
) {
  let stored = initial;
  const show = async () => {
    const node = (
      <PeriodCard
        account={stored}
        locale={locale}
        today={today}
        confirm={confirm}
        onUpdateAccount={(change) => {
          stored = change(stored);
          // A change made while the first render is still settling is shown by that render.
          if (view) void show();
        }}
        {...gender}
      />
    );
    if (view) await view.rerender(node);
    else view = await render(node);
  };
  await show();
  return () => stored;
}
const text = () => view!.container.textContent ?? "";
const click = (label: string) =>
  act(async () => {
    const button = [...view!.container.querySelectorAll("button")].find(
      (item) => item.textContent === label,
    );
    if (!button) throw new Error(`no button ${label}`);
    button.click();
  });
async function chooseDate(day: string) {
  await act(async () => {
    const input = view!.container.querySelector('input[type="date"]') as HTMLInputElement;
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, day);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

describe("PeriodCard texts", () => {
  beforeAll(() => Promise.all([loadLocale("zh-TW"), loadLocale("zh-CN")]));

  it.each([
    ["en", "Menstrual", "Cycle day 1", ["Light", "Medium", "Heavy"], "Mood swings", "Gender"],
    ["zh-TW", "經期", "週期第 1 天", ["少", "中", "多"], "情緒起伏", "性別"],
    ["zh-CN", "经期", "周期第 1 天", ["少", "中", "多"], "情绪起伏", "性别"],
  ])("in %s name the phase, flows and symptoms in words", async (locale, ...expected) => {
    const [phase, cycleDay, flows, symptom, gender] = expected as [
      string,
      string,
      string[],
      string,
      string,
    ];
    await mount(
      female({ records: [{ start: "2025-03-10", end: null }] }),
      "2025-03-10",
      undefined,
      locale,
    );
    const status = view!.container.querySelector(".period-status-card")!.textContent ?? "";
    expect(status).toContain(`${phase}${cycleDay}`);
    const chips = [...view!.container.querySelectorAll(".period-chip")].map(
      (chip) => chip.textContent,
    );
    expect(chips.slice(0, 3)).toEqual(flows);
    expect(chips).toContain(symptom);
    expect(text()).toContain(gender);
    if (locale === "zh-CN") expect(text()).not.toMatch(/[週經與紀錄設]/);
  });
});

describe("PeriodCard", () => {
  it.each([
    [28 + 50, true],
    [28 + 60, true],
    [28 + 61, false],
  ])("with the last start %i days ago shows the forecast and ovulation: %s", async (ago, shown) => {
    const start = new Date(Date.UTC(2025, 5, 1) - ago * 86_400_000).toISOString().slice(0, 10);
    const end = new Date(Date.parse(start) + 4 * 86_400_000).toISOString().slice(0, 10);
    const account = female({ records: [{ start, end }] });
    account.periodSettings = { ...account.periodSettings!, ovulationEnabled: true };
    await mount(account, "2025-06-01");
    expect(text().includes("Period forecast")).toBe(shown);
    expect(text().includes("Est. ovulation")).toBe(shown);
  });

  it("starts a period today and refuses an end 15 days after the start", async () => {
    const stored = await mount(female(), "2025-03-01");
    expect(text()).toContain("Start tracking your period");
    await click("My period started");
    expect(view!.container.querySelector(".period-status-headline")?.textContent).toBe(
      "Period day 1",
    );
    expect(stored().periodLog?.records).toEqual([{ start: "2025-03-01", end: null }]);
    await view!.unmount();
    view = undefined;
    await mount(stored(), "2025-03-20");
    await click("Log another date");
    await chooseDate("2025-03-16");
    await click("Log end");
    expect(text()).toContain("End date must be within 15 days of the latest period start");
  });

  it("applies a change to the account as stored, not as it was shown", async () => {
    let stored = female();
    view = await render(
      <PeriodCard
        account={stored}
        locale="en"
        today="2025-03-01"
        onUpdateAccount={(change) => (stored = change(stored))}
      />,
    );
    stored = {
      ...stored,
      moodEntries: [{ id: "m", day: "2025-03-01", mood: "happy", note: "", createdAt: "" }],
    };
    await click("My period started");
    expect(stored.moodEntries).toHaveLength(1);
    expect(stored.periodLog?.records).toHaveLength(1);
  });
});

describe("PeriodCard records", () => {
  const twoRecords = () =>
    female({
      records: [
        { start: "2025-02-01", end: "2025-02-05", note: "old" },
        { start: "2025-03-01", end: "2025-03-04" },
      ],
    });
  const noteBox = () =>
    view!.container.querySelector(".period-note-box textarea") as HTMLTextAreaElement;
  async function typeNote(value: string) {
    await act(async () => {
      const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!;
      setter.call(noteBox(), value);
      noteBox().dispatchEvent(new Event("input", { bubbles: true }));
    });
  }
  const rowButton = (date: string) =>
    act(async () => {
      const button = [...view!.container.querySelectorAll(".period-history-row button")].find(
        (item) => item.textContent?.startsWith(date),
      ) as HTMLButtonElement;
      button.click();
    });
  const selectedRow = () =>
    view!.container.querySelector(".period-history-row.is-selected strong")?.textContent;

  it("keeps the record and its draft when the user declines to switch, and switches after yes", async () => {
    const answers: boolean[] = [false, true];
    const asked: string[] = [];
    const stored = await mount(twoRecords(), "2025-03-10", (message) => {
      asked.push(message);
      return answers.shift()!;
    });
    expect(selectedRow()).toBe("Mar 1, 2025");
    await typeNote("cramps at night");
    expect(view!.container.querySelector(".period-note-box")?.textContent).toContain("15/120");
    await rowButton("Feb 1, 2025");
    expect(asked).toEqual(["Your note has unsaved changes. Switch to another record anyway?"]);
    expect(selectedRow()).toBe("Mar 1, 2025");
    expect(noteBox().value).toBe("cramps at night");
    await rowButton("Feb 1, 2025");
    expect(selectedRow()).toBe("Feb 1, 2025");
    expect(noteBox().value).toBe("old");
    expect(stored().periodLog?.records[1].note).toBeUndefined();
  });

  it("saves and clears the note, and toggles the flow", async () => {
    const stored = await mount(twoRecords(), "2025-03-10");
    await typeNote("x".repeat(130));
    expect(noteBox().value).toHaveLength(120);
    await click("Save note");
    expect(stored().periodLog?.records[1].note).toBe("x".repeat(120));
    expect(text()).toContain("Note saved ✓");
    await click("Clear note");
    expect(stored().periodLog?.records[1].note).toBeUndefined();
    await click("Heavy");
    expect(stored().periodLog?.records[1].flow).toBe("heavy");
    await click("Heavy");
    expect(stored().periodLog?.records[1].flow).toBeUndefined();
  });

  it("deletes a record only after the confirmation in its row and selects the newest left", async () => {
    const stored = await mount(twoRecords(), "2025-03-10");
    await act(async () =>
      (
        view!.container.querySelector('[aria-label="Delete record: Mar 1, 2025"]') as HTMLElement
      ).click(),
    );
    expect(stored().periodLog?.records).toHaveLength(2);
    await click("Confirm delete");
    expect(stored().periodLog?.records.map((record) => record.start)).toEqual(["2025-02-01"]);
    expect(selectedRow()).toBe("Feb 1, 2025");
  });

  it.each([
    ["from Auto, minus steps down from the estimate", null, "Cycle length −1", 30, false],
    ["at a custom 18, minus is disabled", 18, "Cycle length −1", 18, true],
    ["at a custom 50, plus is disabled", 50, "Cycle length +1", 50, true],
  ])("the cycle stepper %s", async (_, override, label, expected, disabled) => {
    // Starts 31 days apart: the estimate is 31.
    const account = female({
      records: [
        { start: "2025-01-01", end: "2025-01-05" },
        { start: "2025-02-01", end: "2025-02-05" },
      ],
    });
    account.periodSettings = { ...account.periodSettings!, cycleLengthOverride: override };
    const stored = await mount(account, "2025-02-10");
    const button = view!.container.querySelector(`[aria-label="${label}"]`) as HTMLButtonElement;
    expect(button.disabled).toBe(disabled);
    if (!disabled) await act(async () => button.click());
    expect(stored().periodSettings?.cycleLengthOverride).toBe(expected);
  });
});

describe("logCustomDate", () => {
  const log: PeriodLog = { records: [{ start: "2025-03-01", end: null }] };
  it.each([
    ["start", "2025-03-21", { error: "choose-past-date" }],
    ["start", "", { error: "choose-past-date" }],
    ["end", "2025-03-16", { error: "end-out-of-range" }],
    ["end", "2025-02-27", { error: "end-out-of-range" }],
    ["end", "2025-03-15", { log: { records: [{ start: "2025-03-01", end: "2025-03-15" }] } }],
  ] as const)("%s on %s", (kind, date, expected) => {
    expect(logCustomDate(log, kind, date, "2025-03-20")).toEqual(expected);
  });
});

describe("the gender on the profile", () => {
  const unset = (): Account => ({ ...createAccount(), periodSettings: DEFAULT_PERIOD_SETTINGS });
  const gender = (account: Account) => (account.periodSettings as { gender: unknown }).gender;

  it.each([
    ["takes the profile's gender while the local one is unset", unset(), "female"],
    [
      "keeps a local gender",
      { ...unset(), periodSettings: { ...DEFAULT_PERIOD_SETTINGS, gender: "male" as const } },
      "male",
    ],
    [
      "keeps an unset gender whose change waits to be sent",
      {
        ...unset(),
        accountBackup: { dirty: { "preferences\u0000periodSettings": {} } } as never,
      },
      null,
    ],
  ])("%s", async (_name, account, expected) => {
    const stored = await mount(account, "2026-05-04", undefined, "en", {
      userId: "u1",
      onFetchGender: async () => ({ available: true, gender: "female" }),
    });
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(gender(stored())).toBe(expected);
  });

  it("stores a choice at once and offers a retry when the profile refuses it", async () => {
    const sent: unknown[] = [];
    let fail = true;
    const stored = await mount(unset(), "2026-05-04", undefined, "en", {
      userId: "u1",
      onSyncGender: async (value) => {
        sent.push(value);
        if (fail) throw new Error("offline");
        return value;
      },
    });
    await click("Male");
    expect(gender(stored())).toBe("male");
    expect(text()).toContain("Saved locally, but cloud sync failed.");
    fail = false;
    await click("Retry");
    expect(sent).toEqual(["male", "male"]);
    expect(text()).not.toContain("cloud sync failed");
  });

  it("drops the failure of an older choice", async () => {
    const answers: ((ok: boolean) => void)[] = [];
    await mount(unset(), "2026-05-04", undefined, "en", {
      userId: "u1",
      onSyncGender: (value) =>
        new Promise((resolve, reject) =>
          answers.push((ok) => (ok ? resolve(value) : reject(new Error("late")))),
        ),
    });
    await click("Male");
    await click("Female");
    await act(async () => answers[1](true));
    await act(async () => answers[0](false));
    expect(text()).not.toContain("cloud sync failed");
    expect(text()).not.toContain("Working…");
  });
});
