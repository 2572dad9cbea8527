// A month chooser that names the month in the page's language ("December 2026",
// "2026年12月"): a step back, the month, a step forward; the month's name opens the web
// view's month picker for a longer jump. The value is a month key ("2026-12").
import { ChevronLeft, ChevronRight } from "lucide-react";
import { useRef } from "react";
import "./dateFields.css";

export interface MonthStepperProps {
  value: string;
  onChange: (month: string) => void;
  locale: string;
  previousLabel: string;
  nextLabel: string;
  "aria-label"?: string;
}

const MONTH_KEY = /^(\d{4})-(\d{2})$/;

/** The month key `delta` months after `month`. */
export function shiftMonth(month: string, delta: number): string {
  const match = MONTH_KEY.exec(month);
  if (!match) return month;
  const date = new Date(Number(match[1]), Number(match[2]) - 1 + delta, 1);
  return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}`;
}

export function monthName(month: string, locale: string): string {
  const match = MONTH_KEY.exec(month);
  if (!match) return month;
  const date = new Date(Number(match[1]), Number(match[2]) - 1, 1, 12);
  try {
    return date.toLocaleDateString(locale, { year: "numeric", month: "long" });
  } catch {
    return month;
  }
}

export function MonthStepper(props: MonthStepperProps) {
  const picker = useRef<HTMLInputElement>(null);
  const openPicker = () => {
    try {
      picker.current?.showPicker();
    } catch {
      // Without a picker the steps still move the month.
    }
  };
  return (
    <span className="month-stepper" role="group" aria-label={props["aria-label"]}>
      <button
        type="button"
        aria-label={props.previousLabel}
        title={props.previousLabel}
        onClick={() => props.onChange(shiftMonth(props.value, -1))}
      >
        <ChevronLeft size={16} aria-hidden="true" />
      </button>
      <button type="button" className="month-stepper-name" onClick={openPicker}>
        {monthName(props.value, props.locale)}
      </button>
      <input
        ref={picker}
        className="date-field-native"
        type="month"
        tabIndex={-1}
        aria-hidden="true"
        value={props.value}
        onChange={(event) => {
          if (MONTH_KEY.test(event.target.value)) props.onChange(event.target.value);
        }}
      />
      <button
        type="button"
        aria-label={props.nextLabel}
        title={props.nextLabel}
        onClick={() => props.onChange(shiftMonth(props.value, 1))}
      >
        <ChevronRight size={16} aria-hidden="true" />
      </button>
    </span>
  );
}
