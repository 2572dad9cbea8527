// A time field in the user's clock (24 hours unless the account chose 12); the value is a
// clock time ("18:30") or "" for none.
import { useClockFormat } from "./clockFormat";
import { formatTimeField, parseTimeField, timePlaceholder } from "./fieldFormats";
import { useFieldText } from "./useFieldText";
import "./dateFields.css";

export interface TimeFieldProps {
  value: string;
  onChange: (time: string) => void;
  locale: string;
  disabled?: boolean;
  name?: string;
  id?: string;
  "aria-label"?: string;
}

export function TimeField(props: TimeFieldProps) {
  const clock = useClockFormat();
  const field = useFieldText(
    props.value,
    (time) => formatTimeField(time, clock, props.locale),
    parseTimeField,
    props.onChange,
  );
  return (
    <input
      type="text"
      className="time-field"
      data-clock={clock}
      inputMode={clock === "24h" ? "numeric" : "text"}
      autoComplete="off"
      id={props.id}
      name={props.name}
      aria-label={props["aria-label"]}
      aria-invalid={field.invalid || undefined}
      placeholder={timePlaceholder(clock, props.locale)}
      disabled={props.disabled}
      value={field.text}
      onChange={field.onChange}
      onBlur={field.onBlur}
    />
  );
}
