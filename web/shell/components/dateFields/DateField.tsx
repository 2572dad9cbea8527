// A date field that writes the day in the page locale's order, whatever language the web
// view itself runs in. People type the day or pick it from the web view's calendar; the
// value is a day key ("2026-12-16") or "" for none.
import { CalendarDays } from "lucide-react";
import { useRef } from "react";
import { datePlaceholder, formatDateField, parseDateField } from "./fieldFormats";
import { useFieldText } from "./useFieldText";
import "./dateFields.css";

export interface DateFieldProps {
  value: string;
  onChange: (day: string) => void;
  locale: string;
  /** The earliest and latest day keys the field takes. */
  min?: string;
  max?: string;
  disabled?: boolean;
  name?: string;
  id?: string;
  title?: string;
  "aria-label"?: string;
}

export function DateField(props: DateFieldProps) {
  const { locale, min, max } = props;
  const picker = useRef<HTMLInputElement>(null);
  const parse = (text: string) => {
    const day = parseDateField(text, locale);
    return day === null || (min && day < min) || (max && day > max) ? null : day;
  };
  const field = useFieldText(
    props.value,
    (day) => formatDateField(day, locale),
    parse,
    props.onChange,
  );
  const openPicker = () => {
    const input = picker.current;
    if (!input) return;
    try {
      input.showPicker();
    } catch {
      input.focus();
    }
  };
  return (
    <span className="date-field" data-invalid={field.invalid || undefined}>
      <input
        type="text"
        inputMode="numeric"
        autoComplete="off"
        id={props.id}
        name={props.name}
        title={props.title}
        aria-label={props["aria-label"]}
        aria-invalid={field.invalid || undefined}
        placeholder={datePlaceholder(locale)}
        disabled={props.disabled}
        value={field.text}
        onChange={field.onChange}
        onBlur={field.onBlur}
      />
      <input
        ref={picker}
        className="date-field-native"
        type="date"
        tabIndex={-1}
        aria-hidden="true"
        min={min}
        max={max}
        disabled={props.disabled}
        value={props.value}
        onChange={(event) => {
          if (parse(event.target.value) !== null) props.onChange(event.target.value);
        }}
      />
      <button
        type="button"
        className="date-field-button"
        tabIndex={-1}
        aria-hidden="true"
        disabled={props.disabled}
        onClick={openPicker}
      >
        <CalendarDays size={15} />
      </button>
    </span>
  );
}
