// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeMatchMedia, render } from "../testing/render";
import { PressButton } from "./PressButton";

beforeEach(() => {
  vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia);
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("PressButton", () => {
  it("is a plain button unless told otherwise, and passes its properties on", async () => {
    const onClick = vi.fn();
    const view = await render(
      <PressButton className="button-primary" aria-label="Save" onClick={onClick}>
        Save
      </PressButton>,
    );
    const button = view.container.querySelector("button")!;
    expect(button.type).toBe("button");
    expect(button.className).toBe("button-primary");
    expect(button.getAttribute("aria-label")).toBe("Save");
    button.click();
    expect(onClick).toHaveBeenCalledOnce();
    await view.unmount();
  });

  it("submits its form when its type is submit", async () => {
    const onSubmit = vi.fn((event: { preventDefault(): void }) => event.preventDefault());
    const view = await render(
      <form onSubmit={onSubmit}>
        <PressButton type="submit">Send</PressButton>
      </form>,
    );
    view.container.querySelector("button")!.click();
    expect(onSubmit).toHaveBeenCalledOnce();
    await view.unmount();
  });

  it("does not act while disabled", async () => {
    const onClick = vi.fn();
    const view = await render(
      <PressButton disabled onClick={onClick}>
        Save
      </PressButton>,
    );
    view.container.querySelector("button")!.click();
    expect(onClick).not.toHaveBeenCalled();
    await view.unmount();
  });

  describe("the press spring", () => {
    // The last scale of each animation the buttons start.
    let targets: number[];
    beforeEach(() => {
      targets = [];
      HTMLButtonElement.prototype.animate = vi.fn(function (keyframes: Keyframe[]) {
        targets.push(Number(keyframes.at(-1)!.scale));
        return { cancel() {} } as Animation;
      }) as unknown as HTMLButtonElement["animate"];
    });
    afterEach(() => {
      delete (HTMLButtonElement.prototype as Partial<HTMLButtonElement>).animate;
    });

    const fire = (button: Element, type: string, init: Record<string, unknown> = {}) =>
      act(() => {
        button.dispatchEvent(Object.assign(new Event(type, { bubbles: true }), init));
      });

    it("springs to 0.97 while pressed and back to 1, and still calls the view's handlers", async () => {
      const onPointerDown = vi.fn();
      const onPointerUp = vi.fn();
      const view = await render(
        <PressButton onPointerDown={onPointerDown} onPointerUp={onPointerUp}>
          Save
        </PressButton>,
      );
      const button = view.container.querySelector("button")!;
      await fire(button, "pointerdown", { button: 0 });
      await fire(button, "pointerup");
      await fire(button, "pointerleave");
      expect(targets).toEqual([0.97, 1]);
      expect(onPointerDown).toHaveBeenCalledOnce();
      expect(onPointerUp).toHaveBeenCalledOnce();
      await view.unmount();
    });

    it("a held Enter presses it once, however often the key repeats", async () => {
      const view = await render(<PressButton>Save</PressButton>);
      const button = view.container.querySelector("button")!;
      await fire(button, "keydown", { key: "Enter" });
      await fire(button, "keydown", { key: "Enter", repeat: true });
      await fire(button, "keyup", { key: "Enter" });
      expect(targets).toEqual([0.97, 1]);
      await view.unmount();
    });

    it.each([
      ["disabled", { disabled: true }, false],
      ["when the system asks for reduced motion", {}, true],
    ])("does not move %s", async (_name, props, reduced) => {
      vi.stubGlobal(
        "matchMedia",
        fakeMatchMedia({ "(prefers-reduced-motion: reduce)": reduced }).matchMedia,
      );
      const view = await render(<PressButton {...props}>Save</PressButton>);
      const button = view.container.querySelector("button")!;
      await fire(button, "pointerdown", { button: 0 });
      await fire(button, "pointerup");
      expect(targets).toEqual([]);
      await view.unmount();
    });
  });
});
