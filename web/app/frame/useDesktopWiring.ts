// Everything that keeps the native side in step with the frame: tray and menu texts, the
// reminder list, the native events, the login item and the desktop widget.
import { useMemo } from "react";
import { readTodayOrder } from "../../tasks/categories/todayOrder";
import type { Workspace } from "../../tasks/workspaceTypes";
import { handleWidgetAction, type WidgetActionTargets } from "../../widget/widgetActions";
import { useDesktopWidget } from "../../widget/useDesktopWidget";
import type { DesktopState } from "./desktopState";
import { useDesktopEvents } from "./useDesktopEvents";
import { useLoginItem } from "./useLoginItem";
import { useNativeLabels } from "./useNativeLabels";
import { useReminderSync } from "./useReminderSync";

export interface DesktopWiringInput {
  workspace: Workspace;
  now: number;
  today: string;
  locale: string;
  setStatus(text: string): void;
  openSettings(): void;
  widgetTargets: Omit<WidgetActionTargets, "tasks">;
}

export function useDesktopWiring(input: DesktopWiringInput): DesktopState {
  const { workspace, now, today, locale, setStatus, openSettings, widgetTargets } = input;
  const account = workspace.accounts[workspace.owner];
  const timer = workspace.timer?.owner === workspace.owner ? workspace.timer : null;

  useNativeLabels(locale);
  useDesktopEvents(locale, openSettings, setStatus);
  useReminderSync(workspace, now, locale, setStatus);
  const [loginItem, setLoginItem] = useLoginItem();

  const orderIds = useMemo(() => readTodayOrder(account, today), [account, today]);
  const widget = useDesktopWidget({
    tasks: account.tasks,
    today,
    orderIds,
    locale,
    theme: workspace.settings.theme,
    timer,
    setStatus,
    onAction: (action) => handleWidgetAction(action, { ...widgetTargets, tasks: account.tasks }),
  });

  return useMemo(() => ({ loginItem, setLoginItem, widget }), [loginItem, setLoginItem, widget]);
}
