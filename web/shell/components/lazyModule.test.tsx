// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { render, type Rendered } from "../testing/render";
import { lazyModule, useLazyModule, type LazyModule } from "./lazyModule";

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  vi.useRealTimers();
});

// A loader that fails its first `failures` calls and counts every call.
function countingLoader(failures = 0) {
  const calls = { count: 0 };
  const load = async () => {
    calls.count += 1;
    if (calls.count <= failures) throw new Error("chunk unavailable");
    return { text: "arrived" };
  };
  return { load, calls };
}

function Shows({ chunk, wanted }: { chunk: LazyModule<{ text: string }>; wanted: boolean }) {
  const module = useLazyModule(chunk, wanted);
  return <p>{module ? module.text : "waiting"}</p>;
}

describe("lazyModule", () => {
  it("fetches once for any number of asks and keeps the module", async () => {
    const { load, calls } = countingLoader();
    const chunk = lazyModule(load);
    expect(chunk.loaded()).toBeNull();
    const [first, second] = await Promise.all([chunk.fetch(), chunk.fetch()]);
    expect(first).toBe(second);
    expect(chunk.loaded()).toBe(first);
    await chunk.fetch();
    expect(calls.count).toBe(1);
  });

  it("tries again after a failed fetch", async () => {
    const { load, calls } = countingLoader(1);
    const chunk = lazyModule(load);
    await expect(chunk.fetch()).rejects.toThrow("chunk unavailable");
    expect(chunk.loaded()).toBeNull();
    await expect(chunk.fetch()).resolves.toEqual({ text: "arrived" });
    expect(calls.count).toBe(2);
  });
});

describe("useLazyModule", () => {
  it("fetches a wanted module at once and renders with it when it arrives", async () => {
    const chunk = lazyModule(countingLoader().load);
    view = await render(<Shows chunk={chunk} wanted />);
    await vi.waitFor(() => expect(view!.container.textContent).toBe("arrived"));
  });

  it("fetches a module nobody wants yet only once the page is idle", async () => {
    vi.useFakeTimers();
    const { load, calls } = countingLoader();
    const chunk = lazyModule(load);
    view = await render(<Shows chunk={chunk} wanted={false} />);
    expect(calls.count).toBe(0);
    expect(view.container.textContent).toBe("waiting");
    await act(async () => vi.runAllTimersAsync());
    expect(calls.count).toBe(1);
    expect(view.container.textContent).toBe("arrived");
  });

  it("renders at once with a module that has arrived before", async () => {
    const chunk = lazyModule(countingLoader().load);
    await chunk.fetch();
    view = await render(<Shows chunk={chunk} wanted={false} />);
    expect(view.container.textContent).toBe("arrived");
  });
});
