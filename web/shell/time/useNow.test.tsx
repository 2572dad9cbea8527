// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render } from "../testing/render";

const START = Date.UTC(2025, 0, 6, 8, 0, 0);

beforeEach(() => {
  vi.useFakeTimers({ now: START });
  vi.resetModules();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("useNow", () => {
  it("renews the view's subscription when its deadline changes", async () => {
    const { useNow } = await import("./useNow");
    function Clock({ deadline }: { deadline: number | null }) {
      return <time>{useNow(deadline)}</time>;
    }
    const view = await render(<Clock deadline={START + 60_000} />);
    const shown = () => Number(view.container.querySelector("time")!.textContent);
    await act(async () => vi.advanceTimersByTime(2_000));
    expect(shown()).toBe(START + 2_000);

    await view.rerender(<Clock deadline={null} />);
    const before = shown();
    await act(async () => vi.advanceTimersByTime(30_000));
    expect(shown()).toBe(before);
    await view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
