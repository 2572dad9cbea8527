// The life clock tab: the birth date and lifespan, the life-clock time and the exact age.
import { displayNumber } from "../shell/display/values";
import { useState } from "react";
import { fillPlaceholders } from "../shell/localisation";
import {
  clampLifespan,
  exactAge,
  lifeClockState,
  readLifeClock,
  LIFESPAN_MAX,
  LIFESPAN_MIN,
  type LifeClock,
} from "./lifeClock";
import type { PickText } from "./toolsText";
import { DateField } from "../shell/components/dateFields";

export interface LifeClockTabProps {
  text: PickText;
  locale: string;
  today: string;
  now: Date;
  /** The stored life clock as it is now. */
  stored: unknown;
  onChange: (change: (stored: unknown) => unknown) => void;
}

const pad = (value: number) => String(value).padStart(2, "0");

export function LifeClockTab({ text, locale, today, now, stored, onChange }: LifeClockTabProps) {
  const initial = readLifeClock(stored);
  const [birthDate, setBirthDate] = useState(initial.birthDate);
  const [lifespanText, setLifespanText] = useState(String(initial.lifespanYears));
  const lifespan = clampLifespan(lifespanText.trim() === "" ? NaN : Number(lifespanText));
  const state = lifeClockState(birthDate, lifespan, today);
  const age = exactAge(birthDate, now);

  // Each change is applied to the stored life clock as it is when written.
  const change = (field: Partial<LifeClock>) =>
    onChange((current) => ({ ...readLifeClock(current), ...field }));

  const ageText = age
    ? fillPlaceholders(text("{years} 歲", "Age {years}"), {
        years: displayNumber(age.years, locale, 1),
      })
    : "";
  return (
    <div className="tool-section">
      <div className="cloud-actions">
        <label>
          {text("生日", "Birth date")}
          <DateField
            locale={locale}
            value={birthDate}
            onChange={(value) => {
              setBirthDate(value);
              // A date input reads empty while its date is incomplete.
              if (value) change({ birthDate: value });
            }}
          />
        </label>
        <label>
          {text("預期壽命", "Lifespan")}
          <input
            type="number"
            min={LIFESPAN_MIN}
            max={LIFESPAN_MAX}
            value={lifespanText}
            onChange={(event) => {
              setLifespanText(event.target.value);
              change({ lifespanYears: clampLifespan(Number(event.target.value)) });
            }}
          />
        </label>
      </div>
      {state.kind === "running" && (
        <div className="tool-metrics">
          <strong className="life-clock-time">
            {pad(state.hour)}:{pad(state.minute)}
          </strong>
          <span>
            {fillPlaceholders(text("人生進度 {p}%", "{p}% elapsed"), { p: state.lifePercent })}
          </span>
          <span>{ageText}</span>
        </div>
      )}
      {state.kind === "overtime" && (
        <div className="tool-metrics">
          <strong>
            {fillPlaceholders(text("延長賽第 {n} 年", "Overtime Year {n}"), {
              n: state.overtimeYear,
            })}
          </strong>
          <span>{ageText}</span>
        </div>
      )}
    </div>
  );
}
