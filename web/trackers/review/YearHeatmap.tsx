// The year as twelve month grids of days shaded by their completions, moved with the keys.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { shiftDayKey } from "../../calendar/dayMath";
import { heatLevel, type YearStats } from "./yearStats";

const RIGHT_TO_LEFT = ["ar", "he", "fa", "ur"];

export interface YearHeatmapProps {
  stats: YearStats;
  today: string;
  locale: string;
  dayLabel: (day: string, count: number) => string;
  onSelect?: (day: string) => void;
}

function firstSelection(stats: YearStats, today: string): string {
  if (today.startsWith(`${stats.year}-`)) return today;
  return stats.days.find((day) => day.count > 0)?.date ?? stats.days[0].date;
}

function monthName(locale: string, year: number, month: number): string {
  return new Date(year, month, 1, 12).toLocaleDateString(locale, { month: "long" });
}

export function YearHeatmap({ stats, today, locale, dayLabel, onSelect }: YearHeatmapProps) {
  const [selected, setSelected] = useState(() => firstSelection(stats, today));
  const cells = useRef(new Map<string, HTMLButtonElement>());
  const moved = useRef(false);
  const max = Math.max(1, ...stats.days.map((day) => day.count));
  const first = stats.days[0].date;
  const last = stats.days[stats.days.length - 1].date;
  const rightToLeft = RIGHT_TO_LEFT.includes(locale.split("-")[0].toLowerCase());

  useEffect(() => onSelect?.(selected), [onSelect, selected]);
  useEffect(() => {
    if (!moved.current) return;
    moved.current = false;
    cells.current.get(selected)?.focus();
  }, [selected]);

  const onKeyDown = (event: KeyboardEvent) => {
    const steps: Record<string, number> = {
      ArrowLeft: rightToLeft ? 1 : -1,
      ArrowRight: rightToLeft ? -1 : 1,
      ArrowUp: -7,
      ArrowDown: 7,
    };
    let next: string | undefined;
    if (event.key in steps) next = shiftDayKey(selected, steps[event.key]);
    else if (event.key === "Home") next = first;
    else if (event.key === "End") next = last;
    if (next === undefined) return;
    event.preventDefault();
    moved.current = true;
    setSelected(next < first ? first : next > last ? last : next);
  };

  // Labels and month names are built once per year: moving the selection only re-marks cells.
  const months = useMemo(
    () =>
      Array.from({ length: 12 }, (_, month) => ({
        name: monthName(locale, stats.year, month),
        blanks: (new Date(stats.year, month, 1, 12).getDay() + 6) % 7,
        days: stats.days
          .filter((day) => Number(day.date.slice(5, 7)) === month + 1)
          .map((day) => ({ ...day, label: dayLabel(day.date, day.count) })),
      })),
    [dayLabel, locale, stats],
  );
  return (
    <div className="yr-calendar" onKeyDown={onKeyDown}>
      {months.map(({ name, blanks, days }, month) => {
        return (
          <div key={month} className="yr-month" role="group" aria-label={name}>
            <div className="yr-month-name">{name}</div>
            <div className="yr-days">
              {Array.from({ length: blanks }, (_, index) => (
                <span key={`blank-${index}`} aria-hidden="true" />
              ))}
              {days.map(({ date, count, label }) => {
                const level = heatLevel(count, max);
                const future = date > today && count === 0;
                return (
                  <button
                    key={date}
                    type="button"
                    ref={(element) => {
                      if (element) cells.current.set(date, element);
                      else cells.current.delete(date);
                    }}
                    data-day={date}
                    className={`yr-heat-level-${level}${future ? " yr-future" : ""}`}
                    title={label}
                    aria-label={label}
                    aria-pressed={date === selected}
                    tabIndex={date === selected ? 0 : -1}
                    onFocus={() => setSelected(date)}
                    onClick={() => setSelected(date)}
                  >
                    {Number(date.slice(8))}
                  </button>
                );
              })}
            </div>
          </div>
        );
      })}
    </div>
  );
}
