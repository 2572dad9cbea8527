// The frame's knowledge of the desktop for the settings page: whether the program starts at
// login, and the desktop widget's gate and switch.
import { createContext, useContext } from "react";
import type { WidgetSwitch } from "../../widget/widgetSwitch";
import type { LoginItemState } from "./useLoginItem";

export interface DesktopState {
  loginItem: LoginItemState;
  setLoginItem(state: LoginItemState): void;
  widget: WidgetSwitch;
}

export const DesktopStateContext = createContext<DesktopState | null>(null);

export function useDesktopState(): DesktopState {
  const state = useContext(DesktopStateContext);
  if (!state) throw new Error("useDesktopState outside the application frame");
  return state;
}
