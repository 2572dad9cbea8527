// The user's clock for the time fields of every page; the frame provides the account's
// choice, and a view outside it reads 24 hours, the app's default.
import { createContext, useContext } from "react";
import type { ClockFormat } from "./fieldFormats";

export const ClockFormatContext = createContext<ClockFormat>("24h");

export function useClockFormat(): ClockFormat {
  return useContext(ClockFormatContext);
}
