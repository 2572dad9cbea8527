// The week and day views of the calendar: a column of 24 hours per day with the timed
// occurrences as blocks, an all-day row above, a line at the current time, and a header of
// date buttons. Selecting a day and opening a task are the host's.
import {
  memo,
  useLayoutEffect,
  useMemo,
  useRef,
  type CSSProperties,
  type KeyboardEvent,
} from "react";
import { dayKey, parseDateTime } from "../../tasks/dates";
import { daysBetween, weekdayOf } from "../../tasks/occurrences/dayShift";
import { dateFormat } from "../../tasks/row/dateLabels";
import type { Task } from "../../tasks/taskTypes";
import type { LunarLabel } from "../../calendar/lunar";
import { CalendarDateButton, fullDateLabel } from "./CalendarDateButton";
import {
  layoutDayColumns,
  openingScrollMinute,
  type DayLayout,
  type TimedBlock,
} from "./hourLayout";
import "./hourGrid.css";

export const ALL_DAY_VISIBLE_LIMIT = 3;
export const HOUR_MARKS = Array.from({ length: 23 }, (_, index) => index + 1);
/** Blocks shorter than this are drawn compact. */
const SHORT_BLOCK_MINUTES = 45;
/** The height of an hour in the grid, in CSS pixels. */
const HOUR_PX = 48;

/** An occurrence as the calendar shows it: its task version, the stored task and its days. */
export interface CalendarOccurrence {
  task: Task;
  source: Task;
  occurrenceDay?: string;
  visibleDays: string[];
}

export interface CalendarGridCopy {
  calendarTask: string;
  allDay: string;
  calendar: string;
}

export interface CalendarHourGridProps {
  days: string[];
  mode: "week" | "day";
  date: string;
  /** The time the grid marks with its line and its today column, to the minute. */
  now: number;
  occurrences: readonly CalendarOccurrence[];
  locale: string;
  copy: CalendarGridCopy;
  lunarDates?: ReadonlyMap<string, LunarLabel>;
  timeFormat?: "12h" | "24h";
  isDone: (occurrence: CalendarOccurrence) => boolean;
  timeLabel: (task: Task) => string;
  onDate: (day: string) => void;
  onOpen: (source: Task, occurrenceDay?: string) => void;
}

function hourLabel(hour: number, locale: string, timeFormat?: "12h" | "24h"): string {
  const time = new Date(2026, 0, 5, hour);
  if (timeFormat === "12h")
    return dateFormat(locale, { hour: "numeric", hour12: true }).format(time);
  return dateFormat(locale, { hour: "2-digit", minute: "2-digit", hourCycle: "h23" }).format(time);
}

function weekdayName(day: string, locale: string, long: boolean): string {
  const noon = parseDateTime(day);
  if (!noon) return "";
  noon.setHours(12);
  return dateFormat(locale, { weekday: long ? "long" : "short" }).format(noon);
}

function isWeekend(day: string): boolean {
  const weekday = weekdayOf(day);
  return weekday === 0 || weekday === 6;
}

function isShort(block: TimedBlock<unknown>): boolean {
  return block.endMinute - block.startMinute < SHORT_BLOCK_MINUTES;
}

/**
 * A span of minutes in CSS pixels. Blocks are placed in pixels rather than through a variable:
 * a value that reads a variable is worked out again for every block whenever the blocks move,
 * which costs the browser several times more.
 */
function hours(minutes: number): number {
  return (minutes / 60) * HOUR_PX;
}

/** The keys that press a button: Enter, or Space, without a modifier and not held down. */
function isActivation(event: KeyboardEvent<HTMLElement>): boolean {
  const modified = event.altKey || event.ctrlKey || event.metaKey || event.shiftKey;
  return (event.key === "Enter" || event.key === " ") && !modified && !event.repeat;
}

function classes(...names: (string | false)[]): string {
  return names.filter(Boolean).join(" ");
}

/**
 * A block's key within its day: its task and its occurrence day counted from that day. The
 * columns are keyed by their place in the week, so the next week's blocks of a repeating task
 * take over this week's elements instead of being built anew.
 */
export function occurrenceKey(occurrence: CalendarOccurrence, day: string): string {
  const from = occurrence.occurrenceDay;
  return `${occurrence.source.id}|${from === undefined ? "" : daysBetween(from, day)}`;
}

/**
 * The grid draws hundreds of blocks: it renders again only when its own properties change,
 * not with every render of the calendar around it.
 */
export const CalendarHourGrid = memo(function CalendarHourGrid(props: CalendarHourGridProps) {
  const { days, mode, copy } = props;
  const now = new Date(props.now);
  const today = dayKey(now);
  const nowMinute = now.getHours() * 60 + now.getMinutes();
  const scrollRef = useRef<HTMLDivElement>(null);
  const scrolledFor = useRef<string | null>(null);

  const layouts = useMemo(
    () =>
      new Map<string, DayLayout<CalendarOccurrence>>(
        days.map((day) => [
          day,
          layoutDayColumns(
            props.occurrences.filter((occurrence) => occurrence.visibleDays.includes(day)),
            day,
            (occurrence) => occurrence.task,
          ),
        ]),
      ),
    [days, props.occurrences],
  );
  const hasAllDay = [...layouts.values()].some((layout) => layout.allDay.length > 0);

  useLayoutEffect(() => {
    const element = scrollRef.current;
    const key = `${mode}|${days[0]}`;
    if (!element || scrolledFor.current === key) return;
    scrolledFor.current = key;
    const blocks = [...layouts.values()].flatMap((layout) => layout.timed);
    const minute = openingScrollMinute(
      blocks,
      days.includes(today) ? nowMinute : null,
      (element.clientHeight / HOUR_PX) * 60,
    );
    element.scrollTop = hours(minute);
  }, [mode, days, layouts, today, nowMinute]);

  const taskButton = (
    occurrence: CalendarOccurrence,
    day: string,
    className: string,
    style?: CSSProperties,
    body?: (label: string) => React.ReactNode,
  ) => {
    const title = occurrence.task.title;
    const label = props.timeLabel(occurrence.task);
    const open = () => {
      props.onDate(day);
      props.onOpen(occurrence.source, occurrence.occurrenceDay);
    };
    // A week shows hundreds of these, redrawn at every step: an element acting as a button
    // costs the browser a third of what a button element does to restyle.
    return (
      <div
        key={occurrenceKey(occurrence, day)}
        role="button"
        tabIndex={0}
        className={classes(className, props.isDone(occurrence) && "tw-done")}
        style={style}
        title={label ? `${label} · ${title}` : title}
        aria-label={`${copy.calendarTask}: ${title}`}
        onClick={(event) => {
          event.stopPropagation();
          open();
        }}
        onKeyDown={(event) => {
          if (!isActivation(event)) return;
          event.preventDefault();
          event.stopPropagation();
          open();
        }}
      >
        {body ? body(label) : title}
      </div>
    );
  };

  return (
    <div
      className={`tw-timegrid tw-timegrid--${mode}`}
      style={{ "--tw-days": days.length, "--tw-hour": `${HOUR_PX}px` } as CSSProperties}
      role="group"
      aria-label={copy.calendar}
    >
      <div className="tw-tg-row tw-tg-head">
        <div className="tw-tg-gutter" />
        {days.map((day, index) => (
          <div
            key={index}
            className={classes(
              "tw-tg-day-head",
              day === today && "tw-is-today",
              day === props.date && "tw-selected-date",
            )}
          >
            <span className="tw-tg-weekday">{weekdayName(day, props.locale, mode === "day")}</span>
            <CalendarDateButton
              day={day}
              number={Number(day.slice(8, 10))}
              label={fullDateLabel(day, props.locale)}
              lunar={props.lunarDates?.get(day)}
              selected={day === props.date}
              onDate={props.onDate}
            />
          </div>
        ))}
      </div>

      {hasAllDay && (
        <div className="tw-tg-row tw-tg-allday">
          <div className="tw-tg-gutter">{copy.allDay}</div>
          {days.map((day, index) => {
            const items = layouts.get(day)?.allDay ?? [];
            const limit = mode === "week" ? ALL_DAY_VISIBLE_LIMIT : items.length;
            const hidden = items.length - Math.min(limit, items.length);
            return (
              <div key={index} className="tw-tg-allday-cell" onClick={() => props.onDate(day)}>
                {items
                  .slice(0, limit)
                  .map((occurrence) =>
                    taskButton(occurrence, day, "tw-calendar-task tw-tg-allday-item"),
                  )}
                {hidden > 0 && (
                  <button
                    type="button"
                    className="tw-day-more"
                    onClick={(event) => {
                      event.stopPropagation();
                      props.onDate(day);
                    }}
                  >
                    +{hidden}
                  </button>
                )}
              </div>
            );
          })}
        </div>
      )}

      <div className="tw-tg-scroll" ref={scrollRef}>
        <div className="tw-tg-body">
          <div className="tw-tg-hours" aria-hidden="true">
            {HOUR_MARKS.map((hour) => (
              <span key={hour} style={{ top: hours(hour * 60) }}>
                {hourLabel(hour, props.locale, props.timeFormat)}
              </span>
            ))}
          </div>
          {days.map((day, index) => (
            <div
              key={index}
              className={classes(
                "tw-tg-column",
                day === props.date && "tw-selected-date",
                isWeekend(day) && "tw-weekend",
              )}
              onClick={() => props.onDate(day)}
            >
              {(layouts.get(day)?.timed ?? []).map((block) =>
                taskButton(
                  block.occurrence,
                  day,
                  classes(
                    "tw-calendar-task tw-tg-event",
                    isShort(block) && "tw-tg-short",
                    block.continuesBefore && "tw-tg-from-before",
                    block.continuesAfter && "tw-tg-to-after",
                  ),
                  {
                    // With the block's 2 px top margin, back-to-back blocks stay 4 px apart.
                    top: hours(block.startMinute),
                    height: hours(block.endMinute - block.startMinute) - 4,
                    left: `${(block.column / block.columns) * 100}%`,
                    width: `calc(${100 / block.columns}% - 3px)`,
                  },
                  // A short block is one line, its title: the time is where the block sits.
                  isShort(block)
                    ? undefined
                    : (label) => (
                        <>
                          <strong>{block.occurrence.task.title}</strong>
                          <span>{label}</span>
                        </>
                      ),
                ),
              )}
              {day === today && (
                <div className="tw-tg-now" style={{ top: hours(nowMinute) }} aria-hidden="true" />
              )}
            </div>
          ))}
        </div>
      </div>
    </div>
  );
});
