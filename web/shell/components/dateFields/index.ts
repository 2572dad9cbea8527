export { ClockFormatContext, useClockFormat } from "./clockFormat";
export { DateField } from "./DateField";
export { DateTimeField } from "./DateTimeField";
export type { ClockFormat } from "./fieldFormats";
export { MonthStepper } from "./MonthStepper";
export { TimeField } from "./TimeField";
