// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render, type Rendered } from "../shell/testing/render";
import { DesktopWidgetView } from "./DesktopWidgetView";
import type { WidgetAction } from "./widgetAction";
import type { WidgetPageBridge } from "./widgetPageBridge";
import type { WidgetItem, WidgetSummary } from "./widgetSummary";

const NOW = new Date(2026, 0, 5, 9, 0, 0).getTime();

function item(key: string, members: Partial<WidgetItem> = {}): WidgetItem {
  return { key, taskId: key, title: key, time: "", overdue: false, canToggle: true, ...members };
}

function summary(members: Partial<WidgetSummary> = {}): WidgetSummary {
  return {
    locale: "en",
    dir: "ltr",
    theme: "system",
    date: "Mon, January 5",
    items: [item("a:"), item("s::2026-01-05:2026-01-05", { taskId: "s", date: "2026-01-05" })],
    more: 0,
    done: 0,
    focus: null,
    labels: {
      open: "Open Vellacor",
      add: "New task",
      hide: "Hide widget",
      complete: "Complete",
      empty: "Nothing planned",
      allDone: "All done today",
      overdue: "Overdue",
      focus: "Focus timer",
    },
    ...members,
  };
}

interface FakeBridge extends WidgetPageBridge {
  sent: WidgetAction[];
  emit(summary: WidgetSummary): void;
  listening(): boolean;
}

function fakeBridge(stored: WidgetSummary | null = null): FakeBridge {
  let handler: ((summary: WidgetSummary) => void) | undefined;
  const sent: WidgetAction[] = [];
  const bridge: FakeBridge = {
    sent,
    onSummary: async (next) => {
      handler = next;
      return () => (handler = undefined);
    },
    readSummary: vi.fn(async () => stored),
    send: vi.fn(async (action: WidgetAction) => void sent.push(action)),
    setSize: vi.fn(async () => {}),
    startDragging: vi.fn(async () => {}),
    emit: (next) => handler?.(next),
    listening: () => handler !== undefined,
  };
  return bridge;
}

let view: Rendered | undefined;

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});

afterEach(async () => {
  await view?.unmount();
  view = undefined;
  vi.useRealTimers();
});

async function show(bridge: WidgetPageBridge) {
  view = await render(<DesktopWidgetView bridge={bridge} />);
  await act(() => vi.advanceTimersByTimeAsync(0));
  return view.container;
}

const byName = (root: HTMLElement, name: string) =>
  root.querySelector<HTMLButtonElement>(`button[aria-label="${name}"]`)!;
const check = (root: HTMLElement, title: string) => byName(root, `Complete: ${title}`);
const click = (button: HTMLElement) => act(async () => button.click());
const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const emit = (bridge: FakeBridge, next: WidgetSummary) => act(async () => bridge.emit(next));

describe("DesktopWidgetView", () => {
  it("shows only the heading and the open button before a summary arrives", async () => {
    const bridge = fakeBridge();
    const root = await show(bridge);
    expect(root.querySelector("h1")!.textContent).toBe("Vellacor");
    const buttons = root.querySelectorAll("button");
    expect([...buttons].map((button) => button.getAttribute("aria-label"))).toEqual(["Vellacor"]);
    expect(root.querySelector("ul, .desktop-widget-empty")).toBeNull();
    await click(buttons[0]);
    expect(bridge.sent).toEqual([{ kind: "open" }]);
  });

  it("shows the stored summary and sets the document's language, direction and theme", async () => {
    const root = await show(
      fakeBridge(summary({ locale: "he", dir: "rtl", theme: "dark", date: "יום ב׳" })),
    );
    expect(root.querySelector("h1")!.textContent).toBe("יום ב׳");
    expect(root.querySelectorAll("li")).toHaveLength(2);
    const html = document.documentElement;
    expect([html.lang, html.dir, html.dataset.theme]).toEqual(["he", "rtl", "dark"]);
  });

  it("keeps a summary that arrived by event over a stored one read later", async () => {
    const bridge = fakeBridge(summary({ date: "stored" }));
    let answer: (value: WidgetSummary | null) => void = () => {};
    bridge.readSummary = () => new Promise((resolve) => (answer = resolve));
    const root = await show(bridge);
    await emit(bridge, summary({ date: "newer" }));
    await act(async () => answer(summary({ date: "stored" })));
    expect(root.querySelector("h1")!.textContent).toBe("newer");
  });

  it("sends the header's actions", async () => {
    const bridge = fakeBridge(summary());
    const root = await show(bridge);
    for (const name of ["New task", "Open Vellacor", "Hide widget"])
      await click(byName(root, name));
    expect(bridge.sent).toEqual([{ kind: "new" }, { kind: "open" }, { kind: "hide" }]);
  });

  it("marks a check at once and sends one toggle after 450 ms", async () => {
    const bridge = fakeBridge(summary());
    const root = await show(bridge);
    await click(check(root, "s::2026-01-05:2026-01-05"));
    const box = check(root, "s::2026-01-05:2026-01-05");
    expect(box.getAttribute("aria-checked")).toBe("true");
    expect(box.closest("li")!.className).toBe("is-done");
    await wait(449);
    expect(bridge.sent).toEqual([]);
    await wait(1);
    expect(bridge.sent).toEqual([{ kind: "toggle", taskId: "s", date: "2026-01-05" }]);
    await wait(5000);
    expect(bridge.sent).toHaveLength(1);
  });

  it("sends nothing for two clicks within 450 ms and shows the entry open again", async () => {
    const bridge = fakeBridge(summary());
    const root = await show(bridge);
    await click(check(root, "a:"));
    await wait(300);
    await click(check(root, "a:"));
    expect(check(root, "a:").getAttribute("aria-checked")).toBe("false");
    await wait(1000);
    expect(bridge.sent).toEqual([]);
  });

  it("unmarks the entry when the toggle cannot be sent", async () => {
    const bridge = fakeBridge(summary());
    bridge.send = () => Promise.reject(new Error("Vellacor did not respond."));
    const root = await show(bridge);
    await click(check(root, "a:"));
    await wait(450);
    expect(check(root, "a:").getAttribute("aria-checked")).toBe("false");
  });

  it("keeps a mark through a summary while its send waits, and drops it after", async () => {
    const bridge = fakeBridge(summary());
    const root = await show(bridge);
    await click(check(root, "a:"));
    await emit(bridge, summary({ date: "while waiting" }));
    expect(check(root, "a:").getAttribute("aria-checked")).toBe("true");
    await wait(450);
    expect(check(root, "a:").getAttribute("aria-checked")).toBe("true");
    // A toggle that changed nothing: the next summary shows the entry open again.
    await emit(bridge, summary({ date: "after" }));
    expect(check(root, "a:").getAttribute("aria-checked")).toBe("false");
  });

  it("disables the check of an entry it may not toggle; its title still opens it", async () => {
    const bridge = fakeBridge(summary({ items: [item("shared:", { canToggle: false })] }));
    const root = await show(bridge);
    expect(check(root, "shared:").disabled).toBe(true);
    await click(root.querySelector<HTMLButtonElement>(".desktop-widget-title")!);
    expect(bridge.sent).toEqual([{ kind: "open", taskId: "shared:", date: null }]);
  });

  it("shows the time or the overdue label, and the count of the others", async () => {
    const bridge = fakeBridge(
      summary({
        items: [item("late:", { overdue: true, time: "9:00 AM" }), item("b:", { time: "9:30 AM" })],
        more: 5,
      }),
    );
    const root = await show(bridge);
    const times = [...root.querySelectorAll(".desktop-widget-time")];
    expect(times.map((time) => [time.textContent, time.className])).toEqual([
      ["Overdue", "desktop-widget-time is-overdue"],
      ["9:30 AM", "desktop-widget-time"],
    ]);
    const more = byName(root, "Open Vellacor (+5)");
    expect(more.textContent).toBe("+5");
    await click(more);
    expect(bridge.sent).toEqual([{ kind: "open" }]);
  });

  it.each([
    [2, "All done today"],
    [0, "Nothing planned"],
  ])("with no open entries and %i done shows %s", async (done, text) => {
    const root = await show(fakeBridge(summary({ items: [], done })));
    expect(root.querySelector("ul")).toBeNull();
    const line = root.querySelector(".desktop-widget-empty")!;
    expect(line.textContent).toBe(text);
    expect(line.querySelector("svg")).not.toBeNull();
  });

  it("shows a paused timer's stored remaining time", async () => {
    const focus = { title: "Write", endsAt: null, remainingMs: 3_725_000 };
    const root = await show(fakeBridge(summary({ focus })));
    const row = byName(root, "Focus timer: Write");
    expect(row.textContent).toBe("Write1:02:05");
    expect(row.className).toBe("desktop-widget-focus");
  });

  it("counts a running timer down each second to 00:00 and marks it expired", async () => {
    const focus = { title: "", endsAt: NOW + 2_500, remainingMs: 60_000 };
    const bridge = fakeBridge(summary({ focus }));
    const root = await show(bridge);
    const time = () => root.querySelector(".desktop-widget-focus-time")!.textContent;
    expect(time()).toBe("00:02");
    expect(root.querySelector(".desktop-widget-focus-title")!.textContent).toBe("Focus timer");
    await wait(1000);
    expect(time()).toBe("00:01");
    await wait(2000);
    expect(time()).toBe("00:00");
    expect(root.querySelector(".desktop-widget-focus")!.className).toContain("is-expired");
    await click(byName(root, "Focus timer: "));
    expect(bridge.sent).toEqual([{ kind: "open" }]);
  });

  it("never sends a toggle that waits when the page goes away, and stops listening", async () => {
    const bridge = fakeBridge(summary());
    const root = await show(bridge);
    await click(check(root, "a:"));
    await view!.unmount();
    view = undefined;
    await vi.advanceTimersByTimeAsync(1000);
    expect(bridge.sent).toEqual([]);
    expect(bridge.listening()).toBe(false);
  });

  it("drags the window from the header but not from its buttons", async () => {
    const bridge = fakeBridge(summary());
    const root = await show(bridge);
    const press = (target: Element, button = 0) =>
      act(async () => {
        target.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button }));
      });
    await press(root.querySelector("h1")!);
    await press(root.querySelector("h1")!, 2);
    await press(byName(root, "New task").querySelector("svg")!);
    expect(bridge.startDragging).toHaveBeenCalledTimes(1);
  });

  it("suppresses the context menu", async () => {
    const root = await show(fakeBridge(summary()));
    const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    root.querySelector(".desktop-widget-title")!.dispatchEvent(menu);
    expect(menu.defaultPrevented).toBe(true);
  });
});
