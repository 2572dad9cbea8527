// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { render } from "../testing/render";
import { useNativeEvent } from "./useNativeEvent";

afterEach(() => vi.unstubAllGlobals());

// A channel whose registrations complete when the test says so.
function slowChannel() {
  const unlisten = vi.fn();
  let deliver: (payload: unknown) => void = () => {};
  let complete: () => void = () => {};
  const registered = new Promise<void>((resolve) => (complete = resolve));
  vi.stubGlobal("__VELLACOR__", {
    invoke: vi.fn(),
    listen: async (_: string, handler: (message: { payload: unknown }) => void) => {
      deliver = (payload) => handler({ payload });
      await registered;
      return unlisten;
    },
  });
  return { unlisten, complete: () => complete(), deliver: (payload: unknown) => deliver(payload) };
}

function Listener({ onEvent }: { onEvent: (payload: unknown) => void }) {
  useNativeEvent("desktop-open-settings", onEvent);
  return null;
}

describe("useNativeEvent", () => {
  it("hands payloads over and stops listening on unmount", async () => {
    const channel = slowChannel();
    const onEvent = vi.fn();
    const view = await render(<Listener onEvent={onEvent} />);
    channel.complete();
    await Promise.resolve();
    channel.deliver({ name: "a" });
    expect(onEvent).toHaveBeenCalledWith({ name: "a" });
    await view.unmount();
    expect(channel.unlisten).toHaveBeenCalledOnce();
  });

  it("removes a registration that completes after the view is gone", async () => {
    const channel = slowChannel();
    const view = await render(<Listener onEvent={() => {}} />);
    await view.unmount();
    expect(channel.unlisten).not.toHaveBeenCalled();
    channel.complete();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(channel.unlisten).toHaveBeenCalledOnce();
  });
});
