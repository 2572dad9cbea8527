// The diary panel: the entry of a chosen day, saved as typed, and the recent entries.
import { useState } from "react";
import { dayKey } from "../../tasks/dates";
import {
  DIARY_TEXT_LIMIT,
  setDiaryEntry,
  visibleDiaryEntries,
  type DiaryJournal,
} from "./diaryJournal";

export interface DiaryPanelProps {
  locale: string;
  /** The journal as stored now. */
  journal: DiaryJournal;
  /** Applies a change to the journal as stored when the change is made. */
  onUpdate: (change: (journal: DiaryJournal) => DiaryJournal) => void;
  /** Asks the user; without it the panel goes ahead. */
  confirm?: (message: string) => boolean | Promise<boolean>;
  now?: () => Date;
}

const HISTORY_ROWS = 20;

function storedText(journal: DiaryJournal, day: string): string {
  const entry = journal.entries[day];
  return entry && entry.deletedAt === undefined ? entry.text : "";
}

export function DiaryPanel({
  locale,
  journal,
  onUpdate,
  confirm,
  now = () => new Date(),
}: DiaryPanelProps) {
  const zh = locale.startsWith("zh");
  const [day, setDay] = useState(() => dayKey(now()));
  const [draft, setDraft] = useState<string | null>(null);
  const [feedback, setFeedback] = useState("");
  const text = draft ?? storedText(journal, day);
  const entries = visibleDiaryEntries(journal);

  const select = async (next: string) => {
    if (!next || next === day) return;
    if (draft !== null && draft !== storedText(journal, day) && confirm) {
      const message = zh
        ? "這一天的日記尚未儲存，確定要切換到其他日期嗎？"
        : "Your diary entry has unsaved changes. Switch to another day anyway?";
      if (!(await confirm(message))) return;
    }
    setDay(next);
    setDraft(null);
    setFeedback("");
  };

  const save = () => {
    const time = now().toISOString();
    onUpdate((current) => setDiaryEntry(current, day, text, time));
    setDraft(null);
    setFeedback(zh ? "已儲存日記" : "Saved");
  };

  return (
    <section className="cloud-sync-card diary-panel">
      <div className="cloud-sync-heading">
        <h2>{zh ? "每日日記" : "Daily Diary"}</h2>
        <span className="cloud-muted">
          {zh ? `${entries.length} 篇紀錄` : `${entries.length} entries`}
        </span>
      </div>
      <input
        type="date"
        aria-label="Diary date"
        value={day}
        onChange={(event) => void select(event.target.value)}
      />
      <textarea
        rows={6}
        value={text}
        maxLength={DIARY_TEXT_LIMIT}
        placeholder={zh ? "寫下今天的紀錄…" : "Write today’s note..."}
        onChange={(event) => {
          setDraft(event.target.value);
          setFeedback("");
        }}
      />
      <p className="cloud-muted diary-length">
        {text.length.toLocaleString(locale)} / {DIARY_TEXT_LIMIT.toLocaleString(locale)}
      </p>
      <div className="cloud-actions">
        <button type="button" className="cloud-primary" onClick={save}>
          {zh ? "儲存" : "Save"}
        </button>
      </div>
      {feedback && (
        <p className="cloud-feedback" role="status">
          {feedback}
        </p>
      )}
      <div className="diary-history-list">
        {entries.slice(0, HISTORY_ROWS).map((entry) => (
          <button
            key={entry.dateKey}
            type="button"
            className={`diary-history-row${entry.dateKey === day ? " is-active" : ""}`}
            onClick={() => void select(entry.dateKey)}
          >
            <strong>{entry.dateKey}</strong> {entry.text.slice(0, 60)}
          </button>
        ))}
      </div>
    </section>
  );
}
