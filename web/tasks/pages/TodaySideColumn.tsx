// The today page's side column: the day's figures, shortcut chips and the day agenda.
import { memo } from "react";
import type { TaskCopy } from "../copy/buildTaskCopy";
import { taskTimeRange, type TimeFormat } from "../row/dateLabels";
import type { Task } from "../taskTypes";
import type { PageTexts } from "./pageTexts";
import { entryKey, type TaskEntry } from "./taskEntries";

export interface TodaySideColumnProps {
  copy: TaskCopy;
  texts: PageTexts;
  locale: string;
  timeFormat?: TimeFormat;
  left: number;
  done: number;
  /** The days ahead counted, or 0 to count unscheduled tasks. */
  rangeDays: number;
  /** Null while the count of the days ahead is still being worked out. */
  third: number | null;
  memos: boolean;
  agenda: TaskEntry[];
  /** The frame pages the chips lead to; absent when the frame offers no navigation. */
  links: { page: string; label: string }[];
  onMemos(): void;
  onNavigate(page: string): void;
  onOpen(task: Task, date?: string): void;
}

export const TodaySideColumn = memo(function TodaySideColumn(props: TodaySideColumnProps) {
  const { copy, texts } = props;
  const thirdLabel =
    props.rangeDays > 0 ? `${copy.upcoming} (${props.rangeDays}d)` : copy.unscheduled;
  return (
    <aside className="tw-side" aria-label={copy.today}>
      <dl className="tw-side-figures">
        <div>
          <dt>{texts.left}</dt>
          <dd>{props.left}</dd>
        </div>
        <div>
          <dt>{texts.done}</dt>
          <dd>{props.done}</dd>
        </div>
        <div>
          <dt>{thirdLabel}</dt>
          <dd>{props.third ?? ""}</dd>
        </div>
      </dl>
      <div className="tw-side-chips" role="group" aria-label={copy.addDetails}>
        <button type="button" aria-pressed={props.memos} onClick={props.onMemos}>
          {texts.memos}
        </button>
        {props.links.map((link) => (
          <button key={link.page} type="button" onClick={() => props.onNavigate(link.page)}>
            {link.label}
          </button>
        ))}
      </div>
      <section className="tw-agenda" aria-label={copy.dayAgenda}>
        <h2>{copy.dayAgenda}</h2>
        {props.agenda.length === 0 ? (
          <p className="tw-agenda-empty">{copy.noAgenda}</p>
        ) : (
          <ul>
            {props.agenda.map((entry) => {
              const shown = entry.projection ?? entry.task;
              return (
                <li key={entryKey(entry)}>
                  <button type="button" onClick={() => props.onOpen(entry.task, entry.date)}>
                    <span className="tw-agenda-time">
                      {taskTimeRange(shown, props.locale, props.timeFormat) || copy.allDay}
                    </span>
                    <span className="tw-agenda-title">{shown.title}</span>
                  </button>
                </li>
              );
            })}
          </ul>
        )}
      </section>
    </aside>
  );
});
