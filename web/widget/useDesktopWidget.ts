// The main window's side of the desktop widget: its enabled state, the summary published
// while it is on, and the actions it sends back. The widget exists only on Windows; in
// this shell the gate is closed, so nothing here calls the native side.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { isDesktop } from "../shell/bridge";
import { invoke } from "../shell/bridge/native";
import { useNativeEvent } from "../shell/bridge/useNativeEvent";
import { chineseTextTag } from "../shell/localisation";
import type { ThemeSetting } from "../shell/theme/rootAttributes";
import { buildTaskCopy } from "../tasks/copy/buildTaskCopy";
import type { Task } from "../tasks/taskTypes";
import type { FocusTimer } from "../tasks/workspaceTypes";
import type { WidgetAction } from "./widgetAction";
import { buildWidgetSummary, type WidgetLabels } from "./widgetSummary";

/**
 * The widget is offered only inside the desktop shell on Windows, told by the web view's
 * user agent; WebKitGTK's names no Windows, so here the gate stays closed.
 */
export function widgetGate(desktop: boolean, userAgent: string): boolean {
  return desktop && userAgent.includes("Windows NT");
}

export const WIDGET_GATE = widgetGate(
  isDesktop,
  typeof navigator === "undefined" ? "" : navigator.userAgent,
);

export function widgetLabels(locale: string): WidgetLabels {
  const zh = chineseTextTag(locale);
  const pick = (traditional: string, english: string) =>
    locale.startsWith("zh") ? traditional : english;
  const copy = buildTaskCopy(locale);
  return {
    open: pick(zh`打開 Vellacor`, "Open Vellacor"),
    add: pick(zh`新增任務`, "New task"),
    hide: pick(zh`隱藏小組件`, "Hide widget"),
    complete: copy.complete,
    empty: pick(zh`今天沒有安排`, "Nothing planned"),
    allDone: pick(zh`今天都完成了`, "All done today"),
    overdue: copy.overdueChip,
    focus: pick(zh`專注倒數`, "Focus timer"),
  };
}

export function widgetFailureText(locale: string): string {
  return locale.startsWith("zh")
    ? chineseTextTag(locale)`桌面小組件未能開啟，請重試。`
    : "Could not show the desktop widget. Please retry.";
}

export interface DesktopWidgetInput {
  tasks: readonly Task[];
  today: string;
  orderIds: readonly string[] | null;
  locale: string;
  theme: ThemeSetting;
  /** The current owner's timer, or null. */
  timer: FocusTimer | null;
  onAction(action: WidgetAction): void;
  setStatus(text: string): void;
  gate?: boolean;
}

export function useDesktopWidget(input: DesktopWidgetInput) {
  const { tasks, today, orderIds, locale, theme, timer, onAction, setStatus } = input;
  const gate = input.gate ?? WIDGET_GATE;
  const [enabled, setEnabledState] = useState<boolean | null>(null);
  const lastSent = useRef("");

  useEffect(() => {
    if (!gate) return;
    let gone = false;
    invoke<boolean>("get_desktop_widget").then(
      (answer) => gone || setEnabledState(answer === true),
      () => gone || setEnabledState(false),
    );
    return () => {
      gone = true;
    };
  }, [gate]);
  useNativeEvent<unknown>("desktop-widget-changed", (on) => setEnabledState(on === true), gate);
  useNativeEvent<WidgetAction>("desktop-widget-action", onAction, gate);

  const labels = useMemo(() => (gate ? widgetLabels(locale) : null), [gate, locale]);
  const summary = useMemo(
    () =>
      labels && enabled === true
        ? buildWidgetSummary({ tasks, today, orderIds, locale, theme, timer, labels })
        : null,
    [enabled, tasks, today, orderIds, locale, theme, timer, labels],
  );

  useEffect(() => {
    if (!summary) {
      lastSent.current = "";
      return;
    }
    const text = JSON.stringify(summary);
    if (text === lastSent.current) return;
    lastSent.current = text;
    invoke("publish_desktop_widget", { state: summary }).catch(() => {
      if (lastSent.current === text) lastSent.current = "";
    });
  }, [summary]);

  const setEnabled = useCallback(
    async (on: boolean) => {
      try {
        await invoke("set_desktop_widget", { enabled: on });
        setEnabledState(on);
      } catch {
        setStatus(widgetFailureText(locale));
      }
    },
    [locale, setStatus],
  );

  return { gate, enabled, setEnabled };
}
