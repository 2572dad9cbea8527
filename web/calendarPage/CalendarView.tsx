// The calendar page: a month grid, or the hour grid of a week or a day, with the selected
// day's agenda or the diary beside it.
import { ChevronLeft, ChevronRight, Plus } from "lucide-react";
import { useCallback, useDeferredValue, useMemo, useRef, useState } from "react";
import { useNow } from "../shell/time/useNow";
import type { TaskCopy } from "../tasks/copy/buildTaskCopy";
import { dayKey, isDayKey, parseDateTime } from "../tasks/dates";
import { weekdayOf } from "../tasks/occurrences/dayShift";
import { isCompletedOn } from "../tasks/occurrences/taskDays";
import {
  dateFormat,
  dayLabel,
  deadlineLabel,
  taskTimeRange,
  type TimeFormat,
} from "../tasks/row/dateLabels";
import { TaskRow } from "../tasks/row/TaskRow";
import { agendaSortKey } from "../tasks/row/taskViews";
import type { Task } from "../tasks/taskTypes";
import { DiaryPanel, type DiaryPanelProps } from "../trackers/diary/DiaryPanel";
import { normalizeDiaryJournal, type DiaryJournal } from "../trackers/diary/diaryJournal";
import type { PeriodLog, PeriodSettings } from "../calendar/dayMath";
import { CalendarDateButton, fullDateLabel } from "./grid/CalendarDateButton";
import { CalendarHourGrid, type CalendarOccurrence } from "./grid/CalendarHourGrid";
import { lunarLabels } from "../calendar/lunar";
import { calendarDays, stepDate, type CalendarMode, type WeekStart } from "./calendarDays";
import { calendarLookup } from "./calendarTexts";
import { LazyRows } from "./LazyRows";
import { PeriodLegend } from "./PeriodLegend";
import { calendarPeriodMarkers, periodMarkerText } from "./periodMarkers";
import { emptyRangeCache, rangeOccurrences, type RangeCache } from "./rangeOccurrences";
import "./calendarPage.css";
import { DateField } from "../shell/components/dateFields";

/** Occurrences a month cell shows before a "+" button. */
export const MONTH_CELL_LIMIT = 3;

export interface CalendarViewProps {
  /** The page's filtered tasks. */
  tasks: readonly Task[];
  date: string;
  onDateChange: (day: string) => void;
  mode: CalendarMode;
  onModeChange: (mode: CalendarMode) => void;
  locale: string;
  copy: TaskCopy;
  calendarLunarDates?: boolean;
  periodLog?: PeriodLog;
  periodSettings?: PeriodSettings;
  weekStart?: WeekStart;
  timeFormat?: TimeFormat;
  /** Whether the diary section is shown (the side column then has a diary tab). */
  showDiary: boolean;
  /** Whose diary the diary tab shows, and the cloud its photos go through. */
  diary: Pick<DiaryPanelProps, "owner" | "userId" | "cloud" | "attachments">;
  /** The account's diary journal as stored; the view reads it through its normal form. */
  diaryJournal: unknown;
  onDiaryChange: (change: (stored: unknown) => DiaryJournal) => void;
  onOpen: (task: Task, date?: string) => void;
  onToggle: (task: Task, date?: string) => void;
  onFocus: (task: Task) => void;
  onCreate: () => void;
}

const MODES: CalendarMode[] = ["month", "week", "day"];

function atNoon(day: string): Date {
  const date = parseDateTime(day) ?? new Date();
  date.setHours(12);
  return date;
}

/** Short weekday names in week-start order. */
function weekdayHeader(locale: string, weekStart: WeekStart): string[] {
  const names = Array.from({ length: 7 }, (_, index) =>
    dateFormat(locale, { weekday: "short" }).format(new Date(2026, 0, 4 + index, 12)),
  );
  return weekStart === "monday" ? [...names.slice(1), names[0]] : names;
}

function classes(...names: (string | false)[]): string {
  return names.filter(Boolean).join(" ");
}

export function CalendarView(props: CalendarViewProps) {
  const { copy, locale, date, mode } = props;
  const weekStart = props.weekStart ?? "monday";
  const now = useNow();
  const today = dayKey(new Date(now));
  const [tab, setTab] = useState<"agenda" | "diary">("agenda");
  const text = calendarLookup(locale);
  const diaryJournal = useMemo(
    () => normalizeDiaryJournal(props.diaryJournal),
    [props.diaryJournal],
  );
  const { onDiaryChange } = props;
  const updateDiary = useCallback(
    (change: (journal: DiaryJournal) => DiaryJournal) =>
      onDiaryChange((stored) => change(normalizeDiaryJournal(stored))),
    [onDiaryChange],
  );
  const shown = useMemo(() => calendarDays(date, mode, weekStart), [date, mode, weekStart]);

  const cache = useRef<RangeCache>(null);
  cache.current ??= emptyRangeCache();
  const { occurrences, byDay } = useMemo(
    () => rangeOccurrences(cache.current!, props.tasks, shown.first, shown.last),
    [props.tasks, shown.first, shown.last],
  );
  const lunar = useMemo(
    () => (props.calendarLunarDates === true ? lunarLabels(shown.days, locale) : undefined),
    [props.calendarLunarDates, shown.days, locale],
  );
  const markers = useMemo(
    () =>
      shown.days.length > 0
        ? calendarPeriodMarkers(
            props.periodLog,
            props.periodSettings,
            shown.first,
            shown.last,
            today,
          )
        : new Map(),
    [props.periodLog, props.periodSettings, shown, today],
  );

  const { timeFormat } = props;
  const timeText = useCallback(
    (task: Task, day?: string) =>
      taskTimeRange(task, locale, timeFormat) ||
      deadlineLabel(task, copy.dueAt, locale, day, timeFormat),
    [locale, timeFormat, copy.dueAt],
  );
  const isDone = useCallback(
    (occurrence: CalendarOccurrence) =>
      isCompletedOn(occurrence.source, occurrence.occurrenceDay ?? today),
    [today],
  );
  const onDay = (day: string) => byDay.get(day) ?? [];
  // The agenda may hold a hundred rows; it follows the grid instead of holding it up.
  const agendaDate = useDeferredValue(date);
  const agenda = [...onDay(agendaDate)].sort((a, b) => {
    const keyA = agendaSortKey(a.task);
    const keyB = agendaSortKey(b.task);
    return keyA < keyB ? -1 : keyA > keyB ? 1 : b.task.priority - a.task.priority;
  });
  const open = (source: Task, day?: string) => props.onOpen(source, day);

  const taskButton = (occurrence: CalendarOccurrence, day: string) => {
    const label = timeText(occurrence.task, day);
    const title = occurrence.task.title;
    return (
      <button
        key={`${occurrence.source.id}|${occurrence.occurrenceDay ?? ""}`}
        type="button"
        className={classes("tw-calendar-task", isDone(occurrence) && "tw-done")}
        title={label ? `${label} · ${title}` : title}
        aria-label={`${copy.calendarTask}: ${title}`}
        onClick={(event) => {
          event.stopPropagation();
          props.onDateChange(day);
          open(occurrence.source, occurrence.occurrenceDay);
        }}
      >
        {title}
      </button>
    );
  };

  const month = (
    <div
      className="tw-month"
      style={{ "--tw-weeks": shown.days.length / 7 } as React.CSSProperties}
    >
      {weekdayHeader(locale, weekStart).map((name, index) => (
        <div key={index} className="tw-month-weekday">
          {name}
        </div>
      ))}
      {shown.days.map((day) => {
        const items = onDay(day);
        const marker = markers.get(day)?.[0];
        const markerText = marker && periodMarkerText(marker, text);
        const weekday = weekdayOf(day);
        return (
          <div
            key={day}
            className={classes(
              "tw-calendar-cell",
              day.slice(0, 7) !== date.slice(0, 7) && "tw-other-month",
              day === date && "tw-selected-date",
              day === today && "tw-is-today",
              (weekday === 0 || weekday === 6) && "tw-weekend",
            )}
            data-day={day}
            onClick={() => props.onDateChange(day)}
          >
            <div className="tw-calendar-cell-head">
              <CalendarDateButton
                day={day}
                number={Number(day.slice(8, 10))}
                label={fullDateLabel(day, locale)}
                lunar={lunar?.get(day)}
                selected={day === date}
                onDate={props.onDateChange}
              />
              {marker && (
                <span
                  className={`tw-period-marker tw-period-marker--${marker.kind}`}
                  role="img"
                  title={markerText}
                  aria-label={markerText}
                />
              )}
            </div>
            {items.slice(0, MONTH_CELL_LIMIT).map((occurrence) => taskButton(occurrence, day))}
            {items.length > MONTH_CELL_LIMIT && (
              <button
                type="button"
                className="tw-day-more"
                onClick={(event) => {
                  event.stopPropagation();
                  props.onDateChange(day);
                }}
              >
                +{items.length - MONTH_CELL_LIMIT}
              </button>
            )}
          </div>
        );
      })}
    </div>
  );

  const selectedLunar = lunar?.get(agendaDate)?.full;
  const agendaColumn = (
    <div className="tw-calendar-agenda">
      <h3>{dayLabel(agendaDate, locale, true)}</h3>
      {selectedLunar && <p className="tw-calendar-agenda-lunar">{selectedLunar}</p>}
      {agenda.length === 0 ? (
        <p className="tw-calendar-agenda-empty">{copy.noAgenda}</p>
      ) : (
        <LazyRows
          key={agendaDate}
          items={agenda}
          row={(occurrence) => (
            <TaskRow
              key={`${occurrence.source.id}|${occurrence.occurrenceDay ?? ""}`}
              task={occurrence.source}
              date={occurrence.occurrenceDay}
              projection={occurrence.task}
              displayDate={agendaDate}
              showDate={false}
              copy={copy}
              locale={locale}
              timeFormat={props.timeFormat}
              onOpen={props.onOpen}
              onToggle={props.onToggle}
              onFocus={props.onFocus}
            />
          )}
        />
      )}
      <button type="button" className="tw-calendar-new" onClick={props.onCreate}>
        <Plus size={14} aria-hidden="true" />
        {copy.newTask}
      </button>
    </div>
  );

  return (
    <div className="tw-calendar">
      <div className="tw-calendar-main">
        <div className="tw-calendar-toolbar">
          <h2>{dateFormat(locale, { year: "numeric", month: "long" }).format(atNoon(date))}</h2>
          <div className="tw-calendar-nav">
            <button
              type="button"
              aria-label={copy.previous}
              title={copy.previous}
              onClick={() => props.onDateChange(stepDate(date, mode, -1))}
            >
              <ChevronLeft size={16} className="mirror-in-rtl" aria-hidden="true" />
            </button>
            <button type="button" onClick={() => props.onDateChange(today)}>
              {copy.today}
            </button>
            <button
              type="button"
              aria-label={copy.next}
              title={copy.next}
              onClick={() => props.onDateChange(stepDate(date, mode, 1))}
            >
              <ChevronRight size={16} className="mirror-in-rtl" aria-hidden="true" />
            </button>
            <DateField
              locale={locale}
              title={copy.selectDate}
              aria-label={copy.selectDate}
              value={date}
              onChange={(value) => {
                if (isDayKey(value)) props.onDateChange(value);
              }}
            />
          </div>
          <div className="tw-calendar-modes" role="group" aria-label={copy.calendar}>
            {MODES.map((each) => (
              <button
                key={each}
                type="button"
                aria-pressed={each === mode}
                onClick={() => props.onModeChange(each)}
              >
                {copy[each]}
              </button>
            ))}
          </div>
        </div>
        {mode === "month" ? (
          <>
            {month}
            <PeriodLegend markers={markers} text={text} />
          </>
        ) : (
          <CalendarHourGrid
            days={shown.days}
            mode={mode}
            date={date}
            occurrences={occurrences}
            locale={locale}
            copy={copy}
            lunarDates={lunar}
            timeFormat={props.timeFormat}
            now={Math.floor(now / 60_000) * 60_000}
            isDone={isDone}
            timeLabel={timeText}
            onDate={props.onDateChange}
            onOpen={props.onOpen}
          />
        )}
      </div>
      <aside className="tw-calendar-side">
        {props.showDiary && (
          <div className="tw-calendar-tabs" role="tablist">
            <button
              type="button"
              role="tab"
              aria-selected={tab === "agenda"}
              onClick={() => setTab("agenda")}
            >
              {copy.dayAgenda}
            </button>
            <button
              type="button"
              role="tab"
              aria-selected={tab === "diary"}
              onClick={() => setTab("diary")}
            >
              {text("calendar.diaryTab")}
            </button>
          </div>
        )}
        {props.showDiary && tab === "diary" ? (
          <DiaryPanel
            key={`calendar-diary:${props.diary.owner}:${props.diary.userId ?? "guest"}`}
            {...props.diary}
            locale={locale}
            journal={diaryJournal}
            onUpdate={updateDiary}
          />
        ) : (
          agendaColumn
        )}
      </aside>
    </div>
  );
}
