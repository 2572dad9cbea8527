// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { simplifiedPhrases } from "../shell/localisation/simplified";
import { installFakeShell, settle, type FakeShell } from "../shell/testing/fakeShell";
import { render, type Rendered } from "../shell/testing/render";
import { createTask } from "../tasks/taskRecord";
import type { Task } from "../tasks/taskTypes";
import {
  useDesktopWidget,
  widgetGate,
  widgetLabels,
  type DesktopWidgetInput,
} from "./useDesktopWidget";

let shell: FakeShell;
let view: Rendered | undefined;
let widget: ReturnType<typeof useDesktopWidget>;
const setStatus = vi.fn();

beforeEach(() => {
  shell = installFakeShell();
  setStatus.mockReset();
});

afterEach(async () => {
  await view?.unmount();
  view = undefined;
  vi.unstubAllGlobals();
});

const one = createTask({ id: "one", title: "One", startTime: "2026-01-05T10:00" });

function Harness(props: { tasks: Task[]; gate: boolean }) {
  const input: DesktopWidgetInput = {
    tasks: props.tasks,
    today: "2026-01-05",
    orderIds: null,
    locale: "en",
    theme: "system",
    timer: null,
    onAction: () => {},
    setStatus,
    gate: props.gate,
  };
  widget = useDesktopWidget(input);
  return null;
}

async function show(tasks: Task[], gate = true) {
  view = await render(<Harness tasks={tasks} gate={gate} />);
  await act(() => settle());
}

const published = () => shell.calls.filter((call) => call.command === "publish_desktop_widget");
const rerender = (tasks: Task[]) =>
  act(async () => {
    await view!.rerender(<Harness tasks={tasks} gate />);
    await settle();
  });
const emit = (event: string, payload: unknown) =>
  act(async () => {
    shell.emit(event, payload);
    await settle();
  });

const WEBKITGTK =
  "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15";
const WINDOWS =
  "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36 Edg/120.0";
const MACOS =
  "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15 (KHTML, like Gecko)";

describe("widget gate", () => {
  it.each<[string, boolean, string, boolean]>([
    ["this shell (WebKitGTK)", true, WEBKITGTK, false],
    ["the shell on macOS", true, MACOS, false],
    ["the shell on Windows", true, WINDOWS, true],
    ["a browser on Windows", false, WINDOWS, false],
  ])("is %s: %s", (_name, desktop, userAgent, open) => {
    expect(widgetGate(desktop, userAgent)).toBe(open);
  });
});

describe("widget labels", () => {
  beforeAll(() => simplifiedPhrases.load("zh-CN"));

  it.each<[string, Partial<Record<string, string>>]>([
    [
      "en",
      {
        open: "Open Vellacor",
        empty: "Nothing planned",
        allDone: "All done today",
        focus: "Focus timer",
      },
    ],
    ["zh-TW", { open: "打開 Vellacor", add: "新增任務", hide: "隱藏小組件", complete: "完成" }],
    ["zh-CN", { hide: "隐藏小组件", empty: "今天没有安排", focus: "专注倒数" }],
  ])("in %s", (locale, expected) => {
    expect(widgetLabels(locale)).toMatchObject(expected);
  });
});

describe("desktop widget", () => {
  it("calls nothing where the platform has no widget", async () => {
    await show([one], false);
    await emit("desktop-widget-changed", true);
    expect(shell.calls).toEqual([]);
    expect(widget.enabled).toBeNull();
  });

  it("publishes a summary once per change while enabled, and again after off and on", async () => {
    shell.answer("get_desktop_widget", () => true);
    await show([one]);
    expect(published()).toHaveLength(1);
    expect(published()[0].args.state).toMatchObject({ items: [{ taskId: "one" }] });
    await rerender([one]);
    await rerender([{ ...one }]);
    expect(published()).toHaveLength(1);
    await emit("desktop-widget-changed", false);
    await emit("desktop-widget-changed", true);
    expect(published()).toHaveLength(2);
  });

  it("sends the same summary again after a failed publish", async () => {
    shell.answer("get_desktop_widget", () => true);
    shell.answer("publish_desktop_widget", () => Promise.reject(new Error("no widget")));
    await show([one]);
    expect(published()).toHaveLength(1);
    await rerender([{ ...one }]);
    expect(published()).toHaveLength(2);
  });

  it("counts a failed read as off and shows the refusal of switching on", async () => {
    shell.answer("get_desktop_widget", () => Promise.reject(new Error("x")));
    shell.answer("set_desktop_widget", () =>
      Promise.reject(new Error("The desktop widget is not available on this platform.")),
    );
    await show([one]);
    expect(widget.enabled).toBe(false);
    await act(() => widget.setEnabled(true));
    expect(setStatus).toHaveBeenCalledWith("Could not show the desktop widget. Please retry.");
    expect(widget.enabled).toBe(false);
    expect(published()).toEqual([]);
  });
});
