// The frame's focus timer, for the task pages: starting it from a task and ending it when
// its task is completed or deleted there.
import { createContext, useContext } from "react";
import type { FocusControls } from "./useFocusTimer";

export const FocusContext = createContext<FocusControls | null>(null);

export function useFocus(): FocusControls {
  const focus = useContext(FocusContext);
  if (!focus) throw new Error("useFocus outside the application frame");
  return focus;
}
