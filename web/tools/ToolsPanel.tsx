// The tools page: anniversaries, the life clock, work and payday, memos, recurring series, the
// trash, the weekly portrait and the display and storage preferences. The panel keeps only
// its form fields; every change goes to the frame as a change of the stored value as it is
// when the change is written.
import { useEffect, useState } from "react";
import { fillPlaceholders } from "../shell/localisation";
import type { Task } from "../tasks/taskTypes";
import { dayKey } from "../tasks/dates";
import { AnniversariesTab } from "./AnniversariesTab";
import { readAppViewPrefs } from "./appViewPrefs";
import { LifeClockTab } from "./LifeClockTab";
import { PrefsTab } from "./PrefsTab";
import { MemosTab, RecurringTab, TrashTab } from "./TaskListTabs";
import { memoTasks, portraitRequest, recurringTasks, weekCounts } from "./toolsModel";
import type { TrashItem } from "../tasks/trash/trash";
import { pickText } from "./toolsText";
import { WorkTab } from "./WorkTab";
import "./tools.css";

export const TOOL_TABS = [
  "anniversaries",
  "lifeClock",
  "workCountdown",
  "memos",
  "recurring",
  "trash",
  "portrait",
  "prefs",
] as const;

export type ToolTab = (typeof TOOL_TABS)[number];

/** The cloud client's portrait request, which not every client offers. */
export interface PortraitClient {
  askWeeklyPortrait(request: string, ownKey?: string): Promise<string>;
}

function portraitRequestOf(cloud: object | null): PortraitClient["askWeeklyPortrait"] | null {
  const ask = (cloud as Partial<PortraitClient> | null)?.askWeeklyPortrait;
  return typeof ask === "function" ? ask.bind(cloud) : null;
}

type Change = (stored: unknown) => unknown;

export interface ToolsPanelProps {
  cloud: object | null;
  locale: string;
  /** The account's tasks that are not deleted. */
  tasks: readonly Task[];
  ownApiKey: string;
  /** The stored preference values as they are now. */
  initialAnniversaries: unknown;
  initialLifeClock: unknown;
  initialWorkCountdown: unknown;
  attachmentGcConfig: unknown;
  uiPreferences: unknown;
  trashItems: readonly TrashItem[];
  /** The currency a monthly pay is recorded in when the schedule names none. */
  salaryCurrency: string;
  onAnniversariesChange: (change: Change) => void;
  onLifeClockChange: (change: Change) => void;
  onWorkCountdownChange: (change: Change) => void;
  onAttachmentGcChange: (change: Change) => void;
  onUiPreferencesChange: (change: Change) => void;
  onAddMemo: (title: string) => void;
  onToggleMemo: (taskId: string) => void;
  onDeleteMemo: (taskId: string) => void;
  onDeleteRecurringSeries: (taskId: string) => void;
  onRestoreTrashItem: (id: string) => void;
  onPurgeTrashItem: (id: string) => void;
  onRunAttachmentGcNow: () => Promise<{ removedCount: number } | void>;
  now?: () => Date;
}

const CLOCK_MS = 60_000;

function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : typeof error === "string" ? error : "";
}

export function ToolsPanel(props: ToolsPanelProps) {
  const { locale, tasks } = props;
  // The clock the panel opened with.
  const [readNow] = useState(() => props.now ?? (() => new Date()));
  const text = pickText(locale);
  const [now, setNow] = useState(readNow);
  const [tab, setTab] = useState<ToolTab>("anniversaries");
  const [feedback, setFeedback] = useState("");
  const [error, setError] = useState("");
  const [portrait, setPortrait] = useState("");
  const [portraitRunning, setPortraitRunning] = useState(false);
  const [cleaning, setCleaning] = useState(false);
  const today = dayKey(now);

  useEffect(() => {
    const timer = setInterval(() => setNow(readNow()), CLOCK_MS);
    return () => clearInterval(timer);
  }, [readNow]);

  const memos = memoTasks(tasks);
  const series = recurringTasks(tasks);
  const labels: Record<ToolTab, string> = {
    anniversaries: text("紀念日", "Anniversaries"),
    lifeClock: text("生命時鐘", "Life Clock"),
    workCountdown: text("下班 / 發薪", "Work"),
    memos: `${text("備忘錄", "Memos")} (${memos.length})`,
    recurring: `${text("週期系列", "Recurring")} (${series.length})`,
    trash: `${text("垃圾桶", "Trash")} (${props.trashItems.length})`,
    portrait: text("週報畫像", "Portrait"),
    prefs: text("顯示與儲存", "Display & GC"),
  };

  const generatePortrait = async () => {
    setError("");
    setPortraitRunning(true);
    const weekStart = readAppViewPrefs(props.uiPreferences).weekStart;
    const request = portraitRequest(locale, weekCounts(tasks, readNow(), weekStart));
    const unavailable = text("目前沒有可用的週報畫像。", "No weekly portrait is available.");
    try {
      const ask = portraitRequestOf(props.cloud);
      const answer = ask ? (await ask(request, props.ownApiKey || undefined)).trim() : "";
      setPortrait(answer || unavailable);
    } catch (failure) {
      setPortrait("");
      setError(errorMessage(failure) || text("產生週報失敗", "Failed to generate portrait"));
    } finally {
      setPortraitRunning(false);
    }
  };

  const cleanNow = async () => {
    setError("");
    setFeedback("");
    setCleaning(true);
    try {
      const answer = await props.onRunAttachmentGcNow();
      if (answer && typeof answer.removedCount === "number") {
        setFeedback(
          fillPlaceholders(text("已清理 {n} 筆過期附件", "Removed {n} attachments"), {
            n: answer.removedCount,
          }),
        );
      }
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setCleaning(false);
    }
  };

  return (
    <section className="cloud-sync-card tools-panel">
      <div className="feedback-tabs" role="tablist" aria-label={text("工具", "Tools")}>
        {TOOL_TABS.map((key) => (
          <button
            key={key}
            type="button"
            role="tab"
            data-tab={key}
            aria-selected={tab === key}
            className={tab === key ? "is-active" : ""}
            onClick={() => setTab(key)}
          >
            {labels[key]}
          </button>
        ))}
      </div>
      {tab === "anniversaries" && (
        <AnniversariesTab
          text={text}
          locale={locale}
          today={today}
          stored={props.initialAnniversaries}
          onChange={props.onAnniversariesChange}
          now={readNow}
        />
      )}
      {tab === "lifeClock" && (
        <LifeClockTab
          text={text}
          locale={locale}
          today={today}
          now={now}
          stored={props.initialLifeClock}
          onChange={props.onLifeClockChange}
        />
      )}
      {tab === "workCountdown" && (
        <WorkTab
          text={text}
          locale={locale}
          now={now}
          stored={props.initialWorkCountdown}
          salaryCurrency={props.salaryCurrency}
          onChange={props.onWorkCountdownChange}
        />
      )}
      {tab === "memos" && (
        <MemosTab
          text={text}
          memos={memos}
          onAdd={props.onAddMemo}
          onToggle={props.onToggleMemo}
          onDelete={props.onDeleteMemo}
        />
      )}
      {tab === "recurring" && (
        <RecurringTab text={text} series={series} onDeleteSeries={props.onDeleteRecurringSeries} />
      )}
      {tab === "trash" && (
        <TrashTab
          text={text}
          items={props.trashItems}
          onRestore={props.onRestoreTrashItem}
          onPurge={props.onPurgeTrashItem}
        />
      )}
      {tab === "portrait" && (
        <div className="tool-section">
          <div className="cloud-actions">
            <button
              type="button"
              className="cloud-primary"
              disabled={portraitRunning || (!props.cloud && !props.ownApiKey)}
              onClick={() => void generatePortrait()}
            >
              {text("產生本週畫像", "Generate Weekly Portrait")}
            </button>
          </div>
          {portrait ? (
            <p className="portrait-output">{portrait}</p>
          ) : (
            <p className="tool-empty">
              {props.cloud || props.ownApiKey
                ? text(
                    "還沒有本週畫像，按上方按鈕產生。",
                    "No weekly portrait yet. Generate one with the button above.",
                  )
                : text(
                    "登入或填入自己的金鑰後即可產生週報畫像。",
                    "Sign in or add your own key to generate a weekly portrait.",
                  )}
            </p>
          )}
        </div>
      )}
      {tab === "prefs" && (
        <PrefsTab
          text={text}
          locale={locale}
          preferences={props.uiPreferences}
          gcConfig={props.attachmentGcConfig}
          onPreferencesChange={props.onUiPreferencesChange}
          onGcChange={props.onAttachmentGcChange}
          onCleanNow={() => void cleanNow()}
          cleaning={cleaning}
        />
      )}
      {feedback && (
        <p className="cloud-feedback" role="status">
          {feedback}
        </p>
      )}
      {error && (
        <p className="cloud-error" role="alert">
          {error}
        </p>
      )}
    </section>
  );
}
