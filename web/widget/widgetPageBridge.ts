// What the widget page asks of the desktop shell: the newest summary, the widget's actions,
// and its own window's size and drag. The page reaches nothing else.
import { invoke, listen } from "../shell/bridge/native";
import { nativeWindow } from "../shell/bridge/windowOps";
import type { WidgetAction } from "./widgetAction";
import type { WidgetSummary } from "./widgetSummary";

export interface WidgetPageBridge {
  /** Resolves with the function that stops listening. */
  onSummary(handler: (summary: WidgetSummary) => void): Promise<() => void>;
  /** The summary the main window published last, or null. */
  readSummary(): Promise<WidgetSummary | null>;
  send(action: WidgetAction): Promise<unknown>;
  /** Sets the window's size in logical pixels. */
  setSize(width: number, height: number): Promise<unknown>;
  startDragging(): Promise<unknown>;
}

export const nativeWidgetBridge: WidgetPageBridge = {
  onSummary: (handler) => listen<WidgetSummary>("desktop-widget-state", handler),
  readSummary: () => invoke<WidgetSummary | null>("read_desktop_widget"),
  send: (action) => invoke("desktop_widget_action", { action }),
  setSize: (width, height) => nativeWindow.setSize({ width, height }),
  startDragging: () => nativeWindow.startDragging(),
};
