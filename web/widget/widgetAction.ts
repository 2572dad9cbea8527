// An action the desktop widget sends to the main window through the native side.
export interface WidgetAction {
  kind: "new" | "open" | "toggle" | "hide";
  taskId?: string | null;
  /** The occurrence day, `YYYY-MM-DD`. */
  date?: string | null;
}
