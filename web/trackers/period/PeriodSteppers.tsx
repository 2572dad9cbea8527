// The cycle and period length steppers: a step moves the override (or the estimate when
// none is set) by one day within its bounds; "Auto" clears the override.
import type { CycleEstimate, PeriodSettings } from "../../calendar/dayMath";
import { translate } from "../../shell/localisation";

const STEPPERS = [
  {
    member: "cycleLengthOverride",
    estimate: "cycleDays",
    min: 18,
    max: 50,
    label: ["手動週期天數", "Cycle length"],
  },
  {
    member: "periodLengthOverride",
    estimate: "periodDays",
    min: 1,
    max: 12,
    label: ["手動經期天數", "Period length"],
  },
] as const;

export interface PeriodSteppersProps {
  locale: string;
  settings: PeriodSettings;
  estimate: CycleEstimate;
  onChange: (change: Partial<PeriodSettings>) => void;
}

export function PeriodSteppers({ locale, settings, estimate, onChange }: PeriodSteppersProps) {
  const zh = locale.startsWith("zh");
  return (
    <div className="period-steppers">
      {STEPPERS.map((stepper) => {
        const override = settings[stepper.member];
        const base = override ?? estimate[stepper.estimate];
        const step = (delta: number) =>
          onChange({
            [stepper.member]: Math.min(stepper.max, Math.max(stepper.min, base + delta)),
          });
        return (
          <div key={stepper.member} className="period-stepper">
            <span>{stepper.label[zh ? 0 : 1]}</span>
            <button
              type="button"
              aria-label={`${stepper.label[zh ? 0 : 1]} −1`}
              disabled={override !== null && override <= stepper.min}
              onClick={() => step(-1)}
            >
              −
            </button>
            <span className="period-stepper-value">
              {override === null
                ? `${translate(locale, "couple.periodAutoCalc", "Auto")} (${base})`
                : translate(locale, "couple.periodCustomDays", "Custom ({count}d)").replace(
                    "{count}",
                    String(override),
                  )}
            </span>
            <button
              type="button"
              aria-label={`${stepper.label[zh ? 0 : 1]} +1`}
              disabled={override !== null && override >= stepper.max}
              onClick={() => step(1)}
            >
              +
            </button>
            {override !== null && (
              <button type="button" onClick={() => onChange({ [stepper.member]: null })}>
                {zh ? "重設為自動" : "Auto"}
              </button>
            )}
          </div>
        );
      })}
    </div>
  );
}
