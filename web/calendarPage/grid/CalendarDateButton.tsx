// The date button of a calendar day: its number, its full date (with the lunar date) as its
// name, and the compact lunar label under it.
import { parseDateTime } from "../../tasks/dates";
import { dateFormat } from "../../tasks/row/dateLabels";
import type { LunarLabel } from "../../calendar/lunar";

export interface CalendarDateButtonProps {
  day: string;
  number: string | number;
  /** The full date; the lunar full label is added to it. */
  label: string;
  lunar?: LunarLabel;
  selected: boolean;
  onDate: (day: string) => void;
}

/** A day key as its long weekday, long month and day of month. */
export function fullDateLabel(day: string, locale: string): string {
  const noon = parseDateTime(day);
  if (!noon) return day;
  noon.setHours(12);
  return dateFormat(locale, { weekday: "long", month: "long", day: "numeric" }).format(noon);
}

export function CalendarDateButton(props: CalendarDateButtonProps) {
  const name = props.lunar ? `${props.label}, ${props.lunar.full}` : props.label;
  return (
    <>
      <button
        type="button"
        className="tw-date-button"
        aria-label={name}
        aria-pressed={props.selected}
        onClick={(event) => {
          event.stopPropagation();
          props.onDate(props.day);
        }}
      >
        {props.number}
      </button>
      {props.lunar && (
        <span className="tw-calendar-lunar-marker" aria-hidden="true">
          {props.lunar.compact}
        </span>
      )}
    </>
  );
}
