// The "Mood and review" page: a mood per day with its month grid and figures, the diary, the
// weekly portrait and the yearly review.
import { cloudErrorText } from "../../cloud/cloudErrorText";
import { useState } from "react";
import { shiftDayKey } from "../../calendar/dayMath";
import { chineseTextTag, translate } from "../../shell/localisation";
import { Mascot } from "../../shell/mascot/Mascot";
import { dayKey } from "../../tasks/dates";
import type { Account } from "../../tasks/workspaceTypes";
import { DiaryPanel, type DiaryPanelProps } from "../diary/DiaryPanel";
import { normalizeDiaryJournal } from "../diary/diaryJournal";
import { YearlyReview } from "../review/YearlyReview";
import {
  MOOD_KINDS,
  chooseMood,
  clearMood,
  isMoodKind,
  leadingBlankCells,
  monthMoodStats,
  moodOfDay,
  weeklyPortraitCounts,
} from "./moods";
import "./moods.css";
import { DateField } from "../../shell/components/dateFields";

// The inline names of the moods, the fallbacks of their locale keys.
function inlineMoodNames(locale: string): Record<string, string> {
  const zh = chineseTextTag(locale);
  return locale.startsWith("zh")
    ? {
        excited: zh`興奮`,
        happy: zh`開心`,
        idle: zh`平靜`,
        thinking: zh`想很多`,
        sleepy: zh`疲憊`,
        alert: zh`緊張`,
        concerned: zh`煩惱`,
        sad: zh`難過`,
        angry: zh`生氣`,
      }
    : {
        excited: "Excited",
        happy: "Happy",
        idle: "Calm",
        thinking: "Thoughtful",
        sleepy: "Tired",
        alert: "Tense",
        concerned: "Worried",
        sad: "Sad",
        angry: "Angry",
      };
}

/** A recent entry's day: short weekday, short month and day, and the year only when it differs. */
export function recentDayLabel(day: string, today: string, locale: string): string {
  const options: Intl.DateTimeFormatOptions = { weekday: "short", month: "short", day: "numeric" };
  if (day.slice(0, 4) !== today.slice(0, 4)) options.year = "numeric";
  return new Date(`${day}T12:00:00`).toLocaleDateString(locale, options);
}

// The locale's narrow weekday names, Monday first (Sunday first when the week starts then).
function weekdayNames(locale: string, weekStart: "monday" | "sunday"): string[] {
  const format = new Intl.DateTimeFormat(locale, { weekday: "narrow" });
  // 2024-01-01 was a Monday.
  const first = weekStart === "sunday" ? 0 : 1;
  return Array.from({ length: 7 }, (_, i) => format.format(new Date(2023, 11, 31 + first + i, 12)));
}

export interface MoodViewProps {
  locale: string;
  account: Account;
  /** Applies a change to the account as it is stored when the change is made. */
  onUpdateAccount: (change: (account: Account) => Account) => void;
  weekStart?: "monday" | "sunday";
  /** Asks the assistant service for a portrait; absent without a signed-in cloud client. */
  askWeeklyPortrait?: (request: string) => Promise<string>;
  confirm?: (message: string) => boolean | Promise<boolean>;
  now?: () => Date;
  /** Whether the diary tab is shown (default true). */
  showDiary?: boolean;
  /** What the diary tab needs for photos: the owner, the user and the upload client. */
  diary: Pick<DiaryPanelProps, "owner" | "userId" | "cloud" | "attachments">;
}

export function MoodView(props: MoodViewProps) {
  const {
    locale,
    account,
    onUpdateAccount,
    weekStart = "monday",
    now = () => new Date(),
    showDiary = true,
  } = props;
  const isZh = locale.startsWith("zh");
  const zh = chineseTextTag(locale);
  const inlineNames = inlineMoodNames(locale);
  const moodName = (mood: string) =>
    Object.hasOwn(inlineNames, mood)
      ? translate(locale, `mood.kinds.${mood}`, inlineNames[mood])
      : mood;
  const today = dayKey(now());
  const [tab, setTab] = useState<"mood" | "diary" | "portrait">("mood");
  const [day, setDay] = useState(today);
  const [month, setMonth] = useState(today.slice(0, 7));
  const [draft, setDraft] = useState<string | null>(null);
  const [portrait, setPortrait] = useState("");
  const [running, setRunning] = useState(false);
  const entry = moodOfDay(account.moodEntries, day);
  const note = draft ?? entry?.note ?? "";
  const stats = monthMoodStats(account.moodEntries, account.tasks, month);
  const monthDays = Array.from(
    { length: 31 },
    (_, i) => `${month}-${String(i + 1).padStart(2, "0")}`,
  ).filter((key) => shiftDayKey(key, 0) === key && key.startsWith(month));
  const select = (next: string) => {
    if (!next || next > today) return;
    setDay(next);
    setMonth(next.slice(0, 7));
    setDraft(null);
  };
  const choose = (mood: string) => {
    const time = now();
    onUpdateAccount((stored) => chooseMood(stored, day, mood, note, time));
    setDraft(null);
  };
  const clear = async () => {
    const question = isZh ? zh`清除這一天的心情紀錄？` : "Clear this day’s mood entry?";
    if (props.confirm && !(await props.confirm(question))) return;
    const time = now();
    onUpdateAccount((stored) => clearMood(stored, day, time));
    setDraft(null);
  };
  const generate = async () => {
    if (!props.askWeeklyPortrait) return;
    const counts = weeklyPortraitCounts(account, now(), weekStart);
    const request = isZh
      ? zh`請根據本週心情紀錄（${counts.moods} 天）與已完成任務（${counts.tasks} 項），為我寫一段溫暖且具體的週報畫像。`
      : `Summarize this week warmly and concisely based on ${counts.moods} mood logs and ${counts.tasks} completed tasks.`;
    setRunning(true);
    try {
      setPortrait(await props.askWeeklyPortrait(request));
    } catch (error) {
      setPortrait(cloudErrorText(locale, error));
    } finally {
      setRunning(false);
    }
  };
  const monthLabel = new Date(`${month}-01T12:00:00`).toLocaleDateString(locale, {
    month: "long",
    year: "numeric",
  });
  const recent = [...account.moodEntries].sort((a, b) => (a.day < b.day ? 1 : -1)).slice(0, 90);
  const title = isZh ? zh`心情與回顧` : "Mood and review";

  return (
    <section className="workspace-mood" aria-label={title}>
      <div className="page-heading">
        <h1>{title}</h1>
        <div className="segmented page-heading-actions" role="tablist" aria-label={title}>
          {(
            [
              ["mood", isZh ? zh`心情` : "Mood"],
              ["diary", isZh ? zh`日記` : "Diary"],
              ["portrait", isZh ? zh`週報畫像` : "Weekly Portrait"],
            ] as const
          )
            .filter(([key]) => key !== "diary" || showDiary)
            .map(([key, name]) => (
              <button
                key={key}
                type="button"
                role="tab"
                aria-selected={tab === key}
                className={tab === key ? "is-active" : ""}
                onClick={() => setTab(key)}
              >
                {name}
              </button>
            ))}
        </div>
      </div>
      {tab === "diary" && showDiary && (
        <DiaryPanel
          key={`mood-diary:${props.diary.owner}:${props.diary.userId ?? "guest"}`}
          {...props.diary}
          locale={locale}
          journal={normalizeDiaryJournal(account.diaryJournal)}
          onUpdate={(change) =>
            onUpdateAccount((stored) => ({
              ...stored,
              diaryJournal: change(normalizeDiaryJournal(stored.diaryJournal)),
            }))
          }
          confirm={props.confirm}
          now={now}
        />
      )}
      {tab === "portrait" && (
        <div className="page-card weekly-portrait-card">
          <button
            type="button"
            disabled={running || !props.askWeeklyPortrait}
            onClick={() => void generate()}
          >
            {running
              ? isZh
                ? zh`生成中…`
                : "Generating…"
              : isZh
                ? zh`生成本週畫像`
                : "Generate Weekly Portrait"}
          </button>
          <p className="weekly-portrait-body">
            {props.askWeeklyPortrait
              ? portrait
              : isZh
                ? zh`登入後即可使用多爾沃、語音及照片分析。`
                : "Sign in to use Dorvo, voice and photo analysis."}
          </p>
        </div>
      )}
      {tab === "mood" && (
        <div className="workspace-mood-layout">
          <div className="page-card workspace-mood-month">
            <div className="workspace-data-actions">
              <button
                type="button"
                onClick={() => setMonth(shiftDayKey(`${month}-01`, -1).slice(0, 7))}
              >
                {isZh ? zh`上個月` : "Previous month"}
              </button>
              <strong>{monthLabel}</strong>
              <button
                type="button"
                disabled={month >= today.slice(0, 7)}
                onClick={() => setMonth(shiftDayKey(`${month}-01`, 31).slice(0, 7))}
              >
                {isZh ? zh`下個月` : "Next month"}
              </button>
            </div>
            <div className="workspace-mood-weekdays" aria-hidden="true">
              {weekdayNames(locale, weekStart).map((name, index) => (
                <span key={index}>{name}</span>
              ))}
            </div>
            <div className="workspace-mood-grid">
              {Array.from({ length: leadingBlankCells(month, weekStart) }, (_, i) => (
                <span key={`blank-${i}`} />
              ))}
              {monthDays.map((key) => {
                const mood = moodOfDay(account.moodEntries, key)?.mood;
                const known = mood !== undefined && isMoodKind(mood);
                const label = new Date(`${key}T12:00:00`).toLocaleDateString(locale, {
                  month: "long",
                  day: "numeric",
                });
                return (
                  <button
                    key={key}
                    type="button"
                    data-day={key}
                    data-mood={known ? mood : undefined}
                    className={`${key === today ? "is-today " : ""}${known ? "has-mood" : ""}`.trim()}
                    aria-pressed={key === day}
                    disabled={key > today}
                    aria-label={known ? `${label}, ${moodName(mood)}` : label}
                    onClick={() => select(key)}
                  >
                    {Number(key.slice(8))}
                    {known && <Mascot mood={mood} />}
                  </button>
                );
              })}
            </div>
            <div className="workspace-review-stats">
              <div>
                <strong>{stats.daysLogged}</strong> {isZh ? zh`天有心情紀錄` : "days logged"} ·{" "}
                {monthLabel}
              </div>
              <div className="workspace-review-top">
                {stats.topMood ? (
                  <>
                    <Mascot mood={stats.topMood} /> {moodName(stats.topMood)} ·{" "}
                    {isZh ? zh`這個月最常出現` : "Most often this month"}
                  </>
                ) : (
                  <>
                    <strong>—</strong> {isZh ? zh`這個月還沒有紀錄` : "Nothing logged this month"}
                  </>
                )}
              </div>
              <div>
                <strong>{stats.tasksCompleted}</strong>{" "}
                {isZh ? zh`件任務已完成` : "tasks completed"} ·{" "}
                {isZh ? zh`共 ${stats.tasksTotal} 件` : `${stats.tasksTotal} in total`}
              </div>
            </div>
          </div>
          <div className="page-card workspace-mood-card">
            <h2>
              {day === today
                ? translate(
                    locale,
                    "mood.titleToday",
                    isZh ? zh`今天心情如何？` : "How are you feeling today?",
                  )
                : (isZh ? zh`{date}的心情` : "Mood on {date}").replace(
                    "{date}",
                    new Date(`${day}T12:00:00`).toLocaleDateString(locale, {
                      month: "long",
                      day: "numeric",
                    }),
                  )}
            </h2>
            <DateField
              locale={locale}
              aria-label={isZh ? zh`日期` : "Date"}
              max={today}
              value={day}
              onChange={(value) => select(value)}
            />
            <div className="workspace-mood-options">
              {MOOD_KINDS.map((mood) => (
                <button
                  key={mood}
                  type="button"
                  data-mood={mood}
                  aria-pressed={entry?.mood === mood}
                  onClick={() => choose(mood)}
                >
                  <Mascot mood={mood} />
                  {moodName(mood)}
                </button>
              ))}
            </div>
            <textarea
              className="workspace-mood-note"
              aria-label={isZh ? zh`備註（選填）` : "Note (optional)"}
              placeholder={isZh ? zh`今天發生了什麼？` : "What happened today?"}
              maxLength={2000}
              value={note}
              onChange={(event) => setDraft(event.target.value)}
            />
            {entry && (
              <div className="workspace-data-actions">
                <button type="button" onClick={() => void clear()}>
                  {isZh ? zh`清除這天的心情` : "Clear this mood entry"}
                </button>
                <button
                  type="button"
                  disabled={note === entry.note}
                  onClick={() => choose(entry.mood)}
                >
                  {isZh ? zh`保存備註` : "Save note"}
                </button>
              </div>
            )}
          </div>
          <div className="page-card workspace-mood-history">
            <h2>{isZh ? zh`最近的心情` : "Recent moods"}</h2>
            {recent.length === 0 ? (
              <p className="workspace-mood-empty">{isZh ? zh`還沒有心情紀錄` : "No moods yet"}</p>
            ) : (
              recent.map((item) => (
                <button
                  key={item.id}
                  type="button"
                  aria-pressed={item.day === day}
                  onClick={() => select(item.day)}
                >
                  {isMoodKind(item.mood) && <Mascot mood={item.mood} />}
                  <span className="workspace-mood-history-day">
                    {recentDayLabel(item.day, today, locale)} · {moodName(item.mood)}
                  </span>
                  {item.note && <span className="workspace-mood-history-note">{item.note}</span>}
                </button>
              ))
            )}
          </div>
          <YearlyReview tasks={account.tasks} locale={locale} now={now()} />
        </div>
      )}
    </section>
  );
}
