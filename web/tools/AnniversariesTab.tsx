// The anniversaries tab: the add form and the list in order of the next date.
import { displayDay } from "../shell/display/values";
import { useState } from "react";
import {
  anniversaryStatus,
  normalizeAnniversaries,
  sortAnniversaries,
  type Anniversary,
  type AnniversaryMilestone,
  type AnniversaryMode,
} from "../calendar/anniversaries";
import { readDayKey } from "../calendar/dayMath";
import { fillPlaceholders } from "../shell/localisation";
import type { PickText } from "./toolsText";
import { DateField } from "../shell/components/dateFields";

export interface AnniversariesTabProps {
  text: PickText;
  locale: string;
  today: string;
  /** The stored list as it is now. */
  stored: unknown;
  onChange: (change: (stored: unknown) => unknown) => void;
  now: () => Date;
}

function milestoneText(text: PickText, milestone: AnniversaryMilestone): string {
  return milestone.kind === "years"
    ? fillPlaceholders(text("{n} 週年", "{n} yr"), { n: milestone.value })
    : fillPlaceholders(text("第 {n} 天", "day {n}"), { n: milestone.value });
}

export function AnniversariesTab({
  text,
  locale,
  today,
  stored,
  onChange,
  now,
}: AnniversariesTabProps) {
  const [title, setTitle] = useState("");
  const [date, setDate] = useState(today);
  const [mode, setMode] = useState<AnniversaryMode>("countdown");
  const [lunar, setLunar] = useState(false);
  const list = sortAnniversaries(normalizeAnniversaries(stored), today);

  const add = () => {
    const trimmed = title.trim();
    // A date input reads empty while its date is incomplete.
    if (!trimmed || !readDayKey(date)) return;
    const stamp = now().toISOString();
    const item: Anniversary = {
      id: crypto.randomUUID(),
      title: trimmed,
      date,
      mode,
      repeatsYearly: true,
      lunar,
      createdAt: stamp,
      updatedAt: stamp,
    };
    onChange((current) => [item, ...normalizeAnniversaries(current)]);
    setTitle("");
  };
  const remove = (id: string) =>
    onChange((current) => normalizeAnniversaries(current).filter((item) => item.id !== id));

  return (
    <div className="tool-section">
      <div className="cloud-actions">
        <input
          aria-label={text("名稱", "Title")}
          placeholder={text("名稱", "Title")}
          value={title}
          onChange={(event) => setTitle(event.target.value)}
        />
        <DateField
          locale={locale}
          aria-label={text("日期", "Date")}
          value={date}
          onChange={(value) => setDate(value)}
        />
        <select
          aria-label={text("模式", "Mode")}
          value={mode}
          onChange={(event) => setMode(event.target.value as AnniversaryMode)}
        >
          <option value="countdown">{text("倒數", "Countdown")}</option>
          <option value="countUp">{text("正數", "Count up")}</option>
        </select>
        <label>
          <input
            type="checkbox"
            checked={lunar}
            onChange={(event) => setLunar(event.target.checked)}
          />
          {text("農曆", "Lunar")}
        </label>
        <button type="button" className="cloud-primary" onClick={add}>
          {text("新增", "Add")}
        </button>
      </div>
      <ul className="tool-list">
        {list.map((item) => {
          const status = anniversaryStatus(item, today);
          return (
            <li key={item.id} className="expense-row">
              <span>
                {item.title}
                {" · "}
                {displayDay(item.date, locale, { withYear: true })}
                {status && ` (${status.days}d)`}
                {status?.nextMilestone && (
                  <span className="tool-milestone">
                    {" "}
                    {text("下一個里程碑", "Next milestone")}:{" "}
                    {milestoneText(text, status.nextMilestone)}
                  </span>
                )}
              </span>
              <button
                type="button"
                aria-label={`${text("刪除", "Delete")} ${item.title}`}
                onClick={() => remove(item.id)}
              >
                {text("刪除", "Delete")}
              </button>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
