// The diary panel: the entry of a chosen day, saved as typed, its photos, and the recent
// entries.
import { chineseTextTag } from "../../shell/localisation";
import { useState } from "react";
import { isCloudError } from "../../cloud/cloudError";
import { cloudErrorText } from "../../cloud/cloudErrorText";
import { displayDay } from "../../shell/display/values";
import { dayKey } from "../../tasks/dates";
import { PhotoImage } from "../photos/PhotoImage";
import "./diary.css";
import { PHOTO_TYPES, type PhotoRef } from "../photos/photoRefs";
import {
  addPhoto,
  photoErrorText,
  type PhotoAttachments,
  type PhotoCloud,
} from "../photos/photoStore";
import {
  DIARY_TEXT_LIMIT,
  setDiaryEntry,
  visibleDiaryEntries,
  type DiaryJournal,
} from "./diaryJournal";
import { DateField } from "../../shell/components/dateFields";

export interface DiaryPanelProps {
  locale: string;
  /** The journal as stored now. */
  journal: DiaryJournal;
  /** Applies a change to the journal as stored when the change is made. */
  onUpdate: (change: (journal: DiaryJournal) => DiaryJournal) => void;
  /** Asks the user; without it the panel goes ahead. */
  confirm?: (message: string) => boolean | Promise<boolean>;
  now?: () => Date;
  /** The workspace owner, whose local attachments keep photos that are not uploaded. */
  owner: string;
  /** The signed-in user's id, or null. */
  userId: string | null;
  /**
   * The client photos are uploaded through: set only while cloud sync is on for a user. With
   * `syncDiary` the panel offers its own sync of the diary.
   */
  cloud: (PhotoCloud & { syncDiary?: () => Promise<void> }) | null;
  attachments?: PhotoAttachments;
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
  owner,
  userId,
  cloud,
  attachments,
}: DiaryPanelProps) {
  const isZh = locale.startsWith("zh");
  const zh = chineseTextTag(locale);
  const [day, setDay] = useState(() => dayKey(now()));
  const [draft, setDraft] = useState<string | null>(null);
  const [feedback, setFeedback] = useState("");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const text = draft ?? storedText(journal, day);
  const tooLong = text.length > DIARY_TEXT_LIMIT;
  const entries = visibleDiaryEntries(journal);
  const photos =
    journal.entries[day]?.deletedAt === undefined ? (journal.entries[day]?.photos ?? []) : [];
  const sign = cloud ? (path: string) => cloud.signAccountAttachmentUrl(path) : undefined;

  const select = async (next: string) => {
    if (!next || next === day) return;
    if (draft !== null && draft !== storedText(journal, day) && confirm) {
      const message = isZh
        ? zh`這一天的日記尚未儲存，確定要切換到其他日期嗎？`
        : "Your diary entry has unsaved changes. Switch to another day anyway?";
      if (!(await confirm(message))) return;
    }
    setDay(next);
    setDraft(null);
    setFeedback("");
    setError("");
  };

  // Stores the day's entry with the text as typed and the photos the change gives.
  const store = (change?: (photos: PhotoRef[]) => PhotoRef[]) => {
    const time = now().toISOString();
    onUpdate((current) => {
      const stored = current.entries[day];
      const kept = stored && stored.deletedAt === undefined ? (stored.photos ?? []) : [];
      return setDiaryEntry(current, day, text, time, change ? change(kept) : undefined);
    });
    setDraft(null);
  };

  const save = () => {
    if (tooLong) return;
    store();
    setError("");
    setFeedback(isZh ? zh`已儲存日記` : "Saved");
  };

  const syncDiary = async () => {
    if (!cloud?.syncDiary || busy) return;
    setBusy(true);
    setFeedback("");
    setError("");
    try {
      await cloud.syncDiary();
      setDraft(null);
      setFeedback(isZh ? zh`日記已同步` : "Diary synced");
    } catch (failure) {
      setError(
        isCloudError(failure)
          ? cloudErrorText(locale, failure)
          : failure instanceof Error && failure.message
            ? failure.message
            : isZh
              ? zh`同步失敗`
              : "Sync failed",
      );
    } finally {
      setBusy(false);
    }
  };
  const canSync = userId !== null && cloud?.syncDiary !== undefined;

  const pickPhoto = async (file: File | undefined) => {
    if (!file || tooLong) return;
    setBusy(true);
    setFeedback("");
    setError("");
    try {
      const photo = await addPhoto(file, { kind: "diary", owner, userId, cloud, attachments, now });
      store((kept) => [...kept, photo]);
      setFeedback(isZh ? zh`照片已加入` : "Photo added");
    } catch (failure) {
      setError(
        photoErrorText(failure, locale) ??
          (failure instanceof Error && failure.message
            ? failure.message
            : isZh
              ? zh`上傳失敗`
              : "Upload failed"),
      );
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="cloud-sync-card diary-panel" aria-busy={busy}>
      <div className="cloud-sync-heading">
        {canSync && (
          <span className="cloud-connect-icon" aria-hidden="true">
            ☁
          </span>
        )}
        <h2>{isZh ? zh`每日日記` : "Daily Diary"}</h2>
        <span className="cloud-muted">
          {isZh ? zh`${entries.length} 篇紀錄` : `${entries.length} entries`}
        </span>
      </div>
      <DateField
        locale={locale}
        aria-label="Diary date"
        value={day}
        onChange={(value) => void select(value)}
      />
      <textarea
        rows={6}
        value={text}
        aria-invalid={tooLong}
        placeholder={isZh ? zh`寫下今天的紀錄…` : "Write today’s note..."}
        onChange={(event) => {
          setDraft(event.target.value);
          setFeedback("");
        }}
      />
      <p className="cloud-muted diary-length">
        {text.length.toLocaleString(locale)} / {DIARY_TEXT_LIMIT.toLocaleString(locale)}
      </p>
      {tooLong && (
        <p className="cloud-error" role="alert">
          {isZh
            ? zh`日記最多 ${DIARY_TEXT_LIMIT.toLocaleString(locale)} 字，請刪減後再儲存。`
            : `A diary entry holds at most ${DIARY_TEXT_LIMIT.toLocaleString(locale)} characters. Shorten it to save.`}
        </p>
      )}
      {photos.length > 0 && (
        <div className="diary-photos-grid">
          {photos.map((photo) => (
            <div key={photo.id} className="diary-photo-card">
              <PhotoImage photo={photo} size={96} sign={sign} attachments={attachments} />
              <button
                type="button"
                aria-label="Remove photo"
                disabled={busy || tooLong}
                onClick={() => store((kept) => kept.filter((item) => item.id !== photo.id))}
              >
                ×
              </button>
            </div>
          ))}
        </div>
      )}
      <div className="cloud-actions">
        <button type="button" className="cloud-primary" disabled={busy || tooLong} onClick={save}>
          {isZh ? zh`儲存` : "Save"}
        </button>
        <label className="import-file-btn">
          {isZh ? zh`加入照片` : "Add Photo"}
          <input
            type="file"
            accept={PHOTO_TYPES}
            hidden
            disabled={busy || tooLong}
            onChange={(event) => {
              const file = event.target.files?.[0];
              event.target.value = "";
              void pickPhoto(file);
            }}
          />
        </label>
        {canSync && (
          <button type="button" disabled={busy} onClick={() => void syncDiary()}>
            {isZh ? zh`同步` : "Sync"}
          </button>
        )}
      </div>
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
      <div className="diary-history-list">
        {entries.slice(0, HISTORY_ROWS).map((entry) => (
          <button
            key={entry.dateKey}
            type="button"
            className={`diary-history-row${entry.dateKey === day ? " is-active" : ""}`}
            onClick={() => void select(entry.dateKey)}
          >
            <strong>{displayDay(entry.dateKey, locale)}</strong> {entry.text.slice(0, 60)}
          </button>
        ))}
      </div>
    </section>
  );
}
