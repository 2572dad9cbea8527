// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { RecurrenceRule } from "../../calendar/recurrenceRule";
import { loadLocale } from "../../shell/localisation";
import { render, type Rendered } from "../../shell/testing/render";
import { buildTaskCopy, type TaskCopy } from "../copy/buildTaskCopy";
import { CustomRepeatEditor } from "./CustomRepeatEditor";

let copy: TaskCopy;
let view: Rendered | undefined;
beforeAll(async () => {
  await loadLocale("en");
  copy = buildTaskCopy("en");
});
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

const monthly: RecurrenceRule = {
  version: 1,
  dtstart: "2026-03-15T09:00:00",
  rules: [{ frequency: "monthly", interval: 1, byMonthDay: [15] }],
};

async function show(value: RecurrenceRule) {
  const onChange = vi.fn();
  const onInputError = vi.fn();
  view = await render(
    <CustomRepeatEditor
      value={value}
      copy={copy}
      locale="en"
      onChange={onChange}
      onInputError={onInputError}
    />,
  );
  return { onChange, onInputError, container: view.container };
}

function type(input: HTMLInputElement | HTMLSelectElement, text: string) {
  const prototype =
    input instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(prototype, "value")?.set?.call(input, text);
  input.dispatchEvent(
    new Event(input instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }),
  );
}

function field(container: HTMLElement, label: string) {
  const caption = Array.from(container.querySelectorAll("label > span")).find(
    (span) => span.textContent === label,
  );
  return caption?.parentElement?.querySelector("input, select") as HTMLInputElement;
}

describe("CustomRepeatEditor", () => {
  it.each([
    ["0", "Enter a whole number from 1 to 999."],
    ["1000", "Enter a whole number from 1 to 999."],
    ["2.5", "Enter a whole number from 1 to 999."],
  ])("refuses %s as the interval and keeps the stored one", async (text, message) => {
    const { onChange, onInputError, container } = await show(monthly);
    await act(async () => type(field(container, copy.customInterval), text));
    expect(onChange).not.toHaveBeenCalled();
    expect(onInputError).toHaveBeenLastCalledWith(message);
    expect(container.textContent).toContain(message);
    await act(async () => type(field(container, copy.customInterval), "12"));
    expect(onChange).toHaveBeenLastCalledWith({
      ...monthly,
      rules: [{ ...monthly.rules[0], interval: 12 }],
    });
    expect(onInputError).toHaveBeenLastCalledWith("");
  });

  it("refuses a count above 100000 with its own range", async () => {
    const { onChange, onInputError, container } = await show({
      ...monthly,
      rules: [{ ...monthly.rules[0], count: 10 }],
    });
    await act(async () => type(field(container, copy.customCountLabel), "100001"));
    expect(onChange).not.toHaveBeenCalled();
    expect(onInputError).toHaveBeenLastCalledWith("Enter a whole number from 1 to 100000.");
  });

  it("stores the second weekday of the month as a weekday group with a position", async () => {
    const pattern: RecurrenceRule = {
      ...monthly,
      rules: [{ frequency: "monthly", interval: 1, byWeekday: [{ day: 0, ordinal: 1 }] }],
    };
    const { onChange, container } = await show(pattern);
    await act(async () => type(field(container, copy.customOnDay), "weekday"));
    expect(onChange).toHaveBeenLastCalledWith({
      ...pattern,
      rules: [
        {
          frequency: "monthly",
          interval: 1,
          byWeekday: [1, 2, 3, 4, 5].map((day) => ({ day })),
          bySetPosition: [1],
        },
      ],
    });
    await view?.rerender(
      <CustomRepeatEditor
        value={onChange.mock.lastCall?.[0]}
        copy={copy}
        locale="en"
        onChange={onChange}
        onInputError={() => {}}
      />,
    );
    await act(async () => type(field(view!.container, copy.customOrdinal), "2"));
    expect(onChange.mock.lastCall?.[0].rules[0]).toMatchObject({ bySetPosition: [2] });
  });

  it("switches a monthly rule from dates to the last Monday pattern", async () => {
    const mondayStart = {
      ...monthly,
      dtstart: "2026-03-30T09:00:00",
      rules: [{ ...monthly.rules[0], byMonthDay: [30] }],
    };
    const { onChange, container } = await show(mondayStart);
    const patternChoice = Array.from(container.querySelectorAll("label"))
      .find((label) => label.textContent === copy.customWeekPattern)
      ?.querySelector("input") as HTMLInputElement;
    await act(async () => patternChoice.click());
    const next = onChange.mock.lastCall?.[0] as RecurrenceRule;
    expect(next.rules[0]).toEqual({
      frequency: "monthly",
      interval: 1,
      byWeekday: [{ day: 1, ordinal: 1 }],
    });
    await view?.rerender(
      <CustomRepeatEditor
        value={next}
        copy={copy}
        locale="en"
        onChange={onChange}
        onInputError={() => {}}
      />,
    );
    await act(async () => type(field(view!.container, copy.customOrdinal), "-1"));
    expect(onChange.mock.lastCall?.[0].rules[0]).toEqual({
      frequency: "monthly",
      interval: 1,
      byWeekday: [{ day: 1, ordinal: -1 }],
    });
  });
});
