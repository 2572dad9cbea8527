// The work tab: office hours and monthly pay, the current phase, the pay earned today and the
// next payday.
import { displayAmount, displayDay } from "../shell/display/values";
import { useState } from "react";
import {
  DEFAULT_WORK_SCHEDULE,
  earnedToday,
  nextPayday,
  normalizeWorkSchedule,
  workStatus,
  type WorkSchedule,
} from "../calendar/workSchedule";
import { fillPlaceholders } from "../shell/localisation";
import { dayKey } from "../tasks/dates";
import type { PickText } from "./toolsText";
import { TimeField } from "../shell/components/dateFields";

export interface WorkTabProps {
  text: PickText;
  locale: string;
  now: Date;
  /** The stored schedule as it is now. */
  stored: unknown;
  /** The currency a salary is recorded in when the schedule names none. */
  salaryCurrency: string;
  onChange: (change: (stored: unknown) => unknown) => void;
}

const readSchedule = (stored: unknown): WorkSchedule =>
  normalizeWorkSchedule(stored) ?? { ...DEFAULT_WORK_SCHEDULE };

// The schedule with the monthly pay set (a positive number) or removed.
function withSalary(schedule: WorkSchedule, salary: number, currency: string): WorkSchedule {
  const { monthlySalary: _salary, salaryStartMonth: _start, ...rest } = schedule;
  if (!(salary > 0)) {
    const { currencyCode: _currency, ...withoutPay } = rest;
    return withoutPay;
  }
  return { ...rest, monthlySalary: salary, currencyCode: schedule.currencyCode ?? currency };
}

export function WorkTab({ text, locale, now, stored, salaryCurrency, onChange }: WorkTabProps) {
  const schedule = readSchedule(stored);
  const [start, setStart] = useState(schedule.start);
  const [end, setEnd] = useState(schedule.end);
  const [salaryText, setSalaryText] = useState(
    schedule.monthlySalary ? String(schedule.monthlySalary) : "",
  );

  // Each change is applied to the stored schedule as it is when written; a change that would
  // leave no valid schedule (the same start and end) stays in the form only.
  const change = (edit: (current: WorkSchedule) => WorkSchedule) =>
    onChange((current) => {
      const next = normalizeWorkSchedule(edit(readSchedule(current)));
      return next ?? current;
    });

  const status = workStatus(schedule, now);
  const earned = earnedToday(schedule, now);
  const payday = nextPayday(schedule, now);
  const minutesToNext = Math.max(
    0,
    Math.floor((status.nextChange.getTime() - now.getTime()) / 60_000),
  );

  const phaseLabels = {
    working: text("上班中", "At work"),
    beforeWork: text("還沒上班", "Before work"),
    afterWork: text("已下班", "Off work"),
    restDay: text("休息日", "Day off"),
  };

  return (
    <div className="tool-section">
      <div className="cloud-actions">
        <label>
          {text("上班", "Start")}
          <TimeField
            locale={locale}
            value={start}
            onChange={(value) => {
              setStart(value);
              change((current) => ({ ...current, start: value }));
            }}
          />
        </label>
        <label>
          {text("下班", "End")}
          <TimeField
            locale={locale}
            value={end}
            onChange={(value) => {
              setEnd(value);
              change((current) => ({ ...current, end: value }));
            }}
          />
        </label>
        <label>
          {text("月薪", "Monthly pay")}
          <input
            type="number"
            min={0}
            value={salaryText}
            onChange={(event) => {
              setSalaryText(event.target.value);
              const salary = Number(event.target.value);
              change((current) => withSalary(current, salary, salaryCurrency));
            }}
          />
        </label>
      </div>
      <div className="tool-metrics">
        <strong className="work-phase">{phaseLabels[status.phase]}</strong>
        <span>
          {fillPlaceholders(text("距離下一階段 {n} 分", "{n}m to next change"), {
            n: minutesToNext,
          })}
        </span>
        {earned !== null && (
          <span>
            {fillPlaceholders(text("今日已賺 {x}", "Earned today: {x}"), {
              x: displayAmount(earned, schedule.currencyCode ?? salaryCurrency, locale, 0),
            })}
          </span>
        )}
        {payday && (
          <span className="work-payday">
            {fillPlaceholders(text("發薪日 {date}", "Payday {date}"), {
              date: displayDay(dayKey(payday), locale, { now }),
            })}
          </span>
        )}
      </div>
    </div>
  );
}
