// The typed text of a field whose value is written in another form: the text follows the
// value when the value changes from outside, and a change is reported only once the text
// reads as a value (or is emptied).
import { useRef, useState, type ChangeEvent } from "react";

export function useFieldText(
  value: string,
  format: (value: string) => string,
  parse: (text: string) => string | null,
  onChange: (value: string) => void,
) {
  const [text, setText] = useState(() => format(value));
  const reported = useRef(value);
  if (value !== reported.current) {
    reported.current = value;
    const shown = format(value);
    if (shown !== text && parse(text) !== value) setText(shown);
  }
  const parsed = text.trim() === "" ? "" : parse(text);
  return {
    text,
    invalid: parsed === null,
    onChange(event: ChangeEvent<HTMLInputElement>) {
      const next = event.target.value;
      setText(next);
      const nextValue = next.trim() === "" ? "" : parse(next);
      if (nextValue !== null && nextValue !== reported.current) {
        reported.current = nextValue;
        onChange(nextValue);
      }
    },
    /** Leaving a text that reads as nothing shows the value again. */
    onBlur() {
      if (parsed === null || format(parsed) !== text) setText(format(reported.current));
    },
  };
}
