// A day and a clock time side by side; the value is "2026-12-16T18:30" once both are
// given, "" while either is missing.
import { useRef, useState } from "react";
import { DateField } from "./DateField";
import { TimeField } from "./TimeField";

export interface DateTimeFieldProps {
  value: string;
  onChange: (value: string) => void;
  locale: string;
  disabled?: boolean;
  name?: string;
  "aria-label"?: string;
}

const DATE_TIME = /^(\d{4}-\d{2}-\d{2})T(\d{2}:\d{2})/;

function split(value: string) {
  const match = DATE_TIME.exec(value);
  return match ? { day: match[1], time: match[2] } : { day: "", time: "" };
}

export function DateTimeField(props: DateTimeFieldProps) {
  const [parts, setParts] = useState(() => split(props.value));
  const reported = useRef(props.value);
  if (props.value !== reported.current) {
    reported.current = props.value;
    setParts(split(props.value));
  }
  const change = (next: { day: string; time: string }) => {
    setParts(next);
    const value = next.day && next.time ? `${next.day}T${next.time}` : "";
    if (value !== reported.current) {
      reported.current = value;
      props.onChange(value);
    }
  };
  const label = props["aria-label"];
  return (
    <span className="date-time-field">
      <DateField
        value={parts.day}
        locale={props.locale}
        disabled={props.disabled}
        name={props.name}
        aria-label={label}
        onChange={(day) => change({ ...parts, day })}
      />
      <TimeField
        value={parts.time}
        locale={props.locale}
        disabled={props.disabled}
        name={props.name && `${props.name}Time`}
        aria-label={label}
        onChange={(time) => change({ ...parts, time })}
      />
    </span>
  );
}
