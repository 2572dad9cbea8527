// The frame's operations and state, for every view inside it.
import { TaskActionsContext, type FrameTaskActions } from "../../frameContext/taskActions";
import type { ReactNode } from "react";
import { FocusContext } from "../../focus/focusContext";
import type { FocusControls } from "../../focus/useFocusTimer";
import { DesktopStateContext, type DesktopState } from "./desktopState";
import { FrameActionsContext, type FrameActions } from "../../frameContext/frameActions";
import { FrameServicesContext, type FrameServices } from "../../frameContext/frameServices";
import { WidgetSwitchContext } from "../../widget/widgetSwitch";
import { ClockFormatContext } from "../../shell/components/dateFields/clockFormat";
import type { ClockFormat } from "../../shell/components/dateFields/fieldFormats";

export function FrameProviders(props: {
  services: FrameServices;
  actions: FrameActions;
  taskActions: FrameTaskActions;
  focus: FocusControls;
  desktop: DesktopState;
  /** The account's clock, for every time field. */
  clock: ClockFormat;
  children: ReactNode;
}) {
  return (
    <FrameServicesContext.Provider value={props.services}>
      <FrameActionsContext.Provider value={props.actions}>
        <TaskActionsContext.Provider value={props.taskActions}>
          <FocusContext.Provider value={props.focus}>
            <DesktopStateContext.Provider value={props.desktop}>
              <WidgetSwitchContext.Provider value={props.desktop.widget}>
                <ClockFormatContext.Provider value={props.clock}>
                  {props.children}
                </ClockFormatContext.Provider>
              </WidgetSwitchContext.Provider>
            </DesktopStateContext.Provider>
          </FocusContext.Provider>
        </TaskActionsContext.Provider>
      </FrameActionsContext.Provider>
    </FrameServicesContext.Provider>
  );
}
