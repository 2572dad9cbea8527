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

async function mount(initial: Account, today: string) {
  let stored = initial;
  const show = async () => {
    const node = (
      <PeriodCard
        account={stored}
        locale="en"
        today={today}
        onUpdateAccount={(change) => {
          stored = change(stored);
          void show();
        }}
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

describe("PeriodCard", () => {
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

  it("shows neither a phase nor a forecast once the status has gone stale", async () => {
    // 28-day cycle from 2025-01-01: expected 01-29; 50 days late is past the late limit.
    await mount(female({ records: [{ start: "2025-01-01", end: "2025-01-05" }] }), "2025-03-20");
    expect(text()).toContain("Start tracking your period");
    expect(view!.container.querySelector(".period-phase-badge")).toBeNull();
    expect(text()).not.toContain("Period forecast");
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
