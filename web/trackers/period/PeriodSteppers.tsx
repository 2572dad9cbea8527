// The cycle and period length steppers: a step moves the override (or the estimate when
// none is set) by one day within its bounds; "Auto" clears the override.
import type { CycleEstimate, PeriodSettings } from "../../calendar/dayMath";
import { chineseTextTag, translate } from "../../shell/localisation";

type Tag = ReturnType<typeof chineseTextTag>;

const STEPPERS = [
  {
    member: "cycleLengthOverride",
    estimate: "cycleDays",
    min: 18,
    max: 50,
    label: (zh: Tag) => zh`手動週期天數`,
    english: "Cycle length",
  },
  {
    member: "periodLengthOverride",
    estimate: "periodDays",
    min: 1,
    max: 12,
    label: (zh: Tag) => zh`手動經期天數`,
    english: "Period length",
  },
] as const;

export interface PeriodSteppersProps {
  locale: string;
  settings: PeriodSettings;
  estimate: CycleEstimate;
  onChange: (change: Partial<PeriodSettings>) => void;
}

export function PeriodSteppers({ locale, settings, estimate, onChange }: PeriodSteppersProps) {
  const isZh = locale.startsWith("zh");
  const zh = chineseTextTag(locale);
  return (
    <div className="period-steppers">
      {STEPPERS.map((stepper) => {
        const label = isZh ? stepper.label(zh) : stepper.english;
        const override = settings[stepper.member];
        const base = override ?? estimate[stepper.estimate];
        const step = (delta: number) =>
          onChange({
            [stepper.member]: Math.min(stepper.max, Math.max(stepper.min, base + delta)),
          });
        return (
          <div key={stepper.member} className="period-stepper">
            <span>{label}</span>
            <button
              type="button"
              aria-label={`${label} −1`}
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
              aria-label={`${label} +1`}
              disabled={override !== null && override >= stepper.max}
              onClick={() => step(1)}
            >
              +
            </button>
            {override !== null && (
              <button type="button" onClick={() => onChange({ [stepper.member]: null })}>
                {isZh ? zh`重設為自動` : "Auto"}
              </button>
            )}
          </div>
        );
      })}
    </div>
  );
}
