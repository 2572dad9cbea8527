// @vitest-environment jsdom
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
});
