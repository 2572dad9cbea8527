// @vitest-environment jsdom
import { act, useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { render } from "../../testing/render";
import { ClockFormatContext } from "./clockFormat";
import { DateField } from "./DateField";
import { DateTimeField } from "./DateTimeField";
import { MonthStepper, shiftMonth } from "./MonthStepper";
import { TimeField } from "./TimeField";

function type(input: HTMLInputElement, text: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setter.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

const textBox = (container: HTMLElement, index = 0) =>
  container.querySelectorAll<HTMLInputElement>('input[type="text"]')[index];

describe("DateField", () => {
  it("shows the day in the page's order and reports a typed day only once it is whole", async () => {
    const onChange = vi.fn();
    const view = await render(<DateField value="2026-12-16" locale="zh-TW" onChange={onChange} />);
    const input = textBox(view.container);
    expect(input.value).toBe("2026/12/16");
    type(input, "2026/12/");
    expect(onChange).not.toHaveBeenCalled();
    expect(input.getAttribute("aria-invalid")).toBe("true");
    type(input, "2026/12/3");
    expect(onChange).toHaveBeenLastCalledWith("2026-12-03");
    type(input, "");
    expect(onChange).toHaveBeenLastCalledWith("");
    await view.unmount();
  });

  it("refuses a day outside its range and shows the value again when left", async () => {
    const onChange = vi.fn();
    const view = await render(
      <DateField value="2026-12-16" max="2026-12-16" locale="en" onChange={onChange} />,
    );
    const input = textBox(view.container);
    type(input, "12/17/2026");
    expect(onChange).not.toHaveBeenCalled();
    act(() => {
      input.focus();
      input.blur();
    });
    expect(input.value).toBe("12/16/2026");
    await view.unmount();
  });

  it("follows a value changed from outside", async () => {
    const view = await render(<DateField value="2026-12-16" locale="en" onChange={() => {}} />);
    await view.rerender(<DateField value="2027-01-02" locale="en" onChange={() => {}} />);
    expect(textBox(view.container).value).toBe("01/02/2027");
    await view.unmount();
  });
});

describe("TimeField", () => {
  it.each([
    ["24h", "18:30"],
    ["12h", "6:30 PM"],
  ] as const)("writes the %s clock", async (clock, shown) => {
    const onChange = vi.fn();
    const view = await render(
      <ClockFormatContext.Provider value={clock}>
        <TimeField value="18:30" locale="en" onChange={onChange} />
      </ClockFormatContext.Provider>,
    );
    const input = textBox(view.container);
    expect(input.value).toBe(shown);
    type(input, "7:05");
    expect(onChange).toHaveBeenLastCalledWith("07:05");
    await view.unmount();
  });
});

describe("DateTimeField", () => {
  it("reports a value once both the day and the time are given, and none when one is cleared", async () => {
    const onChange = vi.fn();
    function Form() {
      const [value, setValue] = useState("");
      return (
        <DateTimeField
          value={value}
          locale="en"
          aria-label="Start"
          onChange={(next) => {
            onChange(next);
            setValue(next);
          }}
        />
      );
    }
    const view = await render(<Form />);
    // Both boxes carry the field's name, the time box too.
    expect(
      [...view.container.querySelectorAll('input[type="text"]')].map((input) =>
        input.getAttribute("aria-label"),
      ),
    ).toEqual(["Start", "Start"]);
    type(textBox(view.container, 0), "12/16/2026");
    expect(onChange).not.toHaveBeenCalled();
    type(textBox(view.container, 1), "0930");
    expect(onChange).toHaveBeenLastCalledWith("2026-12-16T09:30");
    type(textBox(view.container, 1), "");
    expect(onChange).toHaveBeenLastCalledWith("");
    expect(textBox(view.container, 0).value).toBe("12/16/2026");
    await view.unmount();
  });
});

describe("MonthStepper", () => {
  it.each([
    ["2026-12", 1, "2027-01"],
    ["2026-01", -1, "2025-12"],
    ["2026-05", -29, "2023-12"],
  ])("steps %s by %i to %s", (month, delta, next) => {
    expect(shiftMonth(month, delta)).toBe(next);
  });

  it("names the month in the page's language and steps it", async () => {
    const onChange = vi.fn();
    const view = await render(
      <MonthStepper
        value="2026-12"
        locale="zh-TW"
        previousLabel="上個月"
        nextLabel="下個月"
        onChange={onChange}
      />,
    );
    expect(view.container.querySelector(".month-stepper-name")!.textContent).toBe("2026年12月");
    act(() => view.container.querySelector<HTMLButtonElement>('[aria-label="下個月"]')!.click());
    expect(onChange).toHaveBeenCalledWith("2027-01");
    await view.unmount();
  });
});
