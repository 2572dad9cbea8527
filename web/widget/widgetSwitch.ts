// The desktop widget's switch as the main window's frame keeps it, for the settings page.
import { createContext, useContext } from "react";

export interface WidgetSwitch {
  /** Whether this platform offers the widget at all. */
  gate: boolean;
  /** Unknown (null) until the native side first answers. */
  enabled: boolean | null;
  setEnabled(on: boolean): Promise<void>;
}

// Outside the frame there is no widget to switch.
const NO_WIDGET: WidgetSwitch = { gate: false, enabled: null, setEnabled: async () => {} };

export const WidgetSwitchContext = createContext<WidgetSwitch>(NO_WIDGET);

export function useWidgetSwitch(): WidgetSwitch {
  return useContext(WidgetSwitchContext);
}
