// The yearly review: totals, streaks, the heat map and the months and categories of a year.
import { useCallback, useMemo, useState } from "react";
import { dayKey } from "../../tasks/dates";
import type { Task } from "../../tasks/taskTypes";
import { categoryLabel, fillPlaceholders, pluralKey, translate } from "../../shell/localisation";
import { nowSnapshot } from "../../shell/time/sharedClock";
import { YearHeatmap } from "./YearHeatmap";
import {
  completionRecords,
  currentCompletionStreak,
  earliestReviewYear,
  yearReviewStats,
} from "./yearStats";
import "./review.css";

export interface YearlyReviewProps {
  tasks: readonly Task[];
  locale: string;
  now?: Date;
}

function text(locale: string, key: string): string {
  return translate(locale, key, key);
}

// The plural form of the stem for the count, with the count written in the locale's digits.
function countText(locale: string, stem: string, placeholder: string, count: number): string {
  const template =
    translate(locale, pluralKey(locale, stem, count)) ?? text(locale, `${stem}Other`);
  return fillPlaceholders(template, { [placeholder]: count.toLocaleString(locale) });
}

export function dayCountText(locale: string, days: number): string {
  return countText(locale, "historyHub.dayCount", "days", days);
}

export function taskCountText(locale: string, count: number): string {
  return countText(locale, "historyHub.shareTasks", "count", count);
}

export function reviewCategoryName(locale: string, category: string): string {
  return categoryLabel(locale, category.trim() || "未分類");
}

function fullDateFormat(locale: string): Intl.DateTimeFormat {
  return new Intl.DateTimeFormat(locale, {
    weekday: "long",
    day: "numeric",
    month: "long",
    year: "numeric",
  });
}

function noonOf(day: string): Date {
  return new Date(`${day}T12:00:00`);
}

export function YearlyReview({ tasks, locale, now }: YearlyReviewProps) {
  const moment = now ?? new Date(nowSnapshot());
  const today = dayKey(moment);
  const currentYear = Number(today.slice(0, 4));
  const records = useMemo(() => completionRecords(tasks), [tasks]);
  const earliest = earliestReviewYear(tasks, records, currentYear - 1);
  const [chosenYear, setYear] = useState(currentYear);
  const year = Math.min(currentYear, Math.max(earliest, chosenYear));
  const stats = useMemo(() => yearReviewStats(records, year), [records, year]);
  const [selected, setSelected] = useState("");
  const number = (value: number) => value.toLocaleString(locale);
  const fullDate = useMemo(() => fullDateFormat(locale), [locale]);
  const dayLabel = useCallback(
    (day: string, count: number) =>
      `${fullDate.format(noonOf(day))}: ${taskCountText(locale, count)}`,
    [fullDate, locale],
  );
  const years = Array.from({ length: currentYear - earliest + 1 }, (_, i) => currentYear - i);
  const maxMonth = Math.max(1, ...stats.months.map((month) => month.count));
  const selectedCount = stats.days.find((day) => day.date === selected)?.count ?? 0;

  return (
    <section className="yr-review">
      <div className="yr-heading">
        <h2>{text(locale, "yearly.title")}</h2>
        <div className="yr-year-picker">
          <button
            type="button"
            aria-label={text(locale, "historyHub.previousYear")}
            disabled={year <= earliest}
            onClick={() => setYear(year - 1)}
          >
            ‹
          </button>
          <select
            aria-label={text(locale, "historyHub.yearPickerLabel")}
            value={year}
            onChange={(event) => setYear(Number(event.target.value))}
          >
            {years.map((option) => (
              <option key={option} value={option}>
                {option}
              </option>
            ))}
          </select>
          <button
            type="button"
            aria-label={text(locale, "historyHub.nextYear")}
            disabled={year >= currentYear}
            onClick={() => setYear(year + 1)}
          >
            ›
          </button>
        </div>
      </div>
      <div className="yr-metrics" aria-live="polite">
        <div className="yr-metric yr-metric--total">
          <span>
            {text(locale, year === currentYear ? "historyHub.yearSoFar" : "historyHub.yourYear")}
          </span>
          <strong>{number(stats.totalCompleted)}</strong>
          <span>
            {new Intl.PluralRules(locale).select(stats.totalCompleted) === "one"
              ? text(locale, "historyHub.completedTaskOne")
              : text(locale, "historyHub.completedTasks")}
          </span>
        </div>
        {stats.totalCompleted > 0 && (
          <>
            <div className="yr-metric">
              <span>{text(locale, "historyHub.activeDays")}</span>
              <strong>{number(stats.daysActive)}</strong>
            </div>
            <div className="yr-metric">
              <span>{text(locale, "yearly.longestStreak")}</span>
              <strong>{dayCountText(locale, stats.longestStreak.days)}</strong>
            </div>
          </>
        )}
        {year === currentYear && (
          <div className="yr-metric">
            <span>{text(locale, "history.statsStreak")}</span>
            <strong>{dayCountText(locale, currentCompletionStreak(records, moment))}</strong>
          </div>
        )}
      </div>
      {stats.totalCompleted > 0 ? (
        <>
          <div className="yr-card">
            <h3>{text(locale, "yearly.heatmapTitle")}</h3>
            <div className="yr-legend" aria-hidden="true">
              <span>{text(locale, "history.heatmap.less")}</span>
              {[0, 1, 2, 3, 4].map((level) => (
                <span key={level} className={`yr-heat-level-${level}`} />
              ))}
              <span>{text(locale, "history.heatmap.more")}</span>
            </div>
            <YearHeatmap
              key={year}
              stats={stats}
              today={today}
              locale={locale}
              dayLabel={dayLabel}
              onSelect={setSelected}
            />
            {selected && (
              <p className="yr-day-detail" aria-live="polite">
                {fullDate.format(noonOf(selected))} · {taskCountText(locale, selectedCount)}
              </p>
            )}
          </div>
          <div className="yr-breakdowns">
            <div className="yr-card">
              <h3>{text(locale, "yearly.monthlyTitle")}</h3>
              <ul className="yr-month-bars">
                {stats.months.map(({ month, count }) => {
                  const name = new Date(year, month, 1, 12).toLocaleDateString(locale, {
                    month: "long",
                  });
                  return (
                    <li key={month} aria-label={`${name}: ${taskCountText(locale, count)}`}>
                      <span>{name}</span>
                      <span className="yr-bar-track">
                        <span style={{ width: `${(count / maxMonth) * 100}%` }} />
                      </span>
                      <span>{number(count)}</span>
                    </li>
                  );
                })}
              </ul>
            </div>
            <div className="yr-card">
              <h3>{text(locale, "yearly.topCategories")}</h3>
              <ul className="yr-categories">
                {stats.categories.map(({ category, count }) => (
                  <li key={category}>
                    <span>{reviewCategoryName(locale, category)}</span>
                    <span>{number(count)}</span>
                  </li>
                ))}
              </ul>
            </div>
          </div>
        </>
      ) : (
        <p className="yr-empty">{text(locale, "historyHub.emptyYear")}</p>
      )}
      <p className="yr-note">{text(locale, "historyHub.statsNote")}</p>
    </section>
  );
}
