// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { render, type Rendered } from "../shell/testing/render";
import { FIRST_ROWS, LazyRows, MORE_ROWS } from "./LazyRows";

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  vi.unstubAllGlobals();
});

/** An IntersectionObserver whose watched elements come into sight when `reveal` is called. */
function fakeObserver() {
  const watching = new Set<{ notify: IntersectionObserverCallback; element: Element }>();
  class FakeObserver {
    constructor(private notify: IntersectionObserverCallback) {}
    observe(element: Element) {
      watching.add({ notify: this.notify, element });
    }
    disconnect() {
      for (const entry of [...watching]) if (entry.notify === this.notify) watching.delete(entry);
    }
  }
  vi.stubGlobal("IntersectionObserver", FakeObserver);
  return {
    watched: () => watching.size,
    reveal: () =>
      act(() => {
        for (const { notify, element } of [...watching])
          notify(
            [{ isIntersecting: true, target: element } as unknown as IntersectionObserverEntry],
            {} as IntersectionObserver,
          );
      }),
  };
}

const items = (count: number) => Array.from({ length: count }, (_, index) => `row ${index}`);
const rows = () => [...view!.container.querySelectorAll("p")].map((row) => row.textContent);
const list = (count: number) => (
  <LazyRows items={items(count)} row={(item) => <p key={item}>{item}</p>} />
);

describe("LazyRows", () => {
  it("shows the first rows, then more each time the end comes into sight, up to all", async () => {
    const observer = fakeObserver();
    const total = FIRST_ROWS + MORE_ROWS + 5;
    view = await render(list(total));
    expect(rows()).toEqual(items(FIRST_ROWS));
    await observer.reveal();
    expect(rows()).toEqual(items(FIRST_ROWS + MORE_ROWS));
    await observer.reveal();
    expect(rows()).toEqual(items(total));
    expect(view.container.querySelector(".tw-lazy-rows-end")).toBeNull();
    expect(observer.watched()).toBe(0);
  });

  it("shows a short list whole, without watching its end", async () => {
    const observer = fakeObserver();
    view = await render(list(3));
    expect(rows()).toEqual(items(3));
    expect(observer.watched()).toBe(0);
  });

  it("shows every row where the web view cannot watch the end", async () => {
    vi.stubGlobal("IntersectionObserver", undefined);
    view = await render(list(FIRST_ROWS + 1));
    expect(rows()).toEqual(items(FIRST_ROWS + 1));
  });
});
