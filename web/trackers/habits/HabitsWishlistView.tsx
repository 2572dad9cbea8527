// The "Habits & Wishlist" tabs of the goals page: check-ins of habits and the wish list.
import { chineseTextTag } from "../../shell/localisation";
import { useState } from "react";
import { displayDay } from "../../shell/display/values";
import type { Task } from "../../tasks/taskTypes";
import { PhotoImage } from "../photos/PhotoImage";
import { PHOTO_TYPES } from "../photos/photoRefs";
import {
  addPhoto,
  photoErrorText,
  type PhotoAttachments,
  type PhotoCloud,
} from "../photos/photoStore";
import {
  isVisibleWish,
  normalizeWishlist,
  updateWish,
  WISH_CATEGORIES,
  type Wish,
  type WishCategory,
} from "../wishes/wishlist";
import "./habits.css";
import {
  addCheckIn,
  dailyTarget,
  habitProgress,
  habitRow,
  habitStats,
  isHabit,
  latestCheckInToday,
  recentCheckInStrip,
  removeCheckIn,
  sortHabits,
} from "./habits";

export interface HabitsWishlistViewProps {
  locale: string;
  tasks: readonly Task[];
  /** The wish list as stored now. */
  wishlist: unknown;
  onUpdateTaskCheckIns: (taskId: string, checkIns: string[]) => void;
  /** Applies a change to the wish list as stored when the change is made. */
  onUpdateWishlist: (change: (stored: unknown) => Wish[]) => void;
  onConvertWishToGoal: (wish: Wish) => void;
  now?: () => Date;
  /** The workspace owner, whose local attachments keep photos that are not uploaded. */
  owner: string;
  /** The signed-in user's id, or null. */
  userId: string | null;
  /** The client photos are uploaded through, or null. */
  cloud: PhotoCloud | null;
  attachments?: PhotoAttachments;
}

function categoryNames(locale: string): Record<WishCategory, string> {
  const zh = chineseTextTag(locale);
  return locale.startsWith("zh")
    ? {
        experience: zh`體驗`,
        purchase: zh`物品`,
        travel: zh`旅行`,
        skill: zh`學習`,
        relationship: zh`關係`,
        other: zh`其他`,
      }
    : {
        experience: "Experience",
        purchase: "Purchase",
        travel: "Travel",
        skill: "Skill",
        relationship: "Relationship",
        other: "Other",
      };
}

export function HabitsWishlistView(props: HabitsWishlistViewProps) {
  const { locale, tasks, onUpdateTaskCheckIns, onUpdateWishlist, now = () => new Date() } = props;
  const isZh = locale.startsWith("zh");
  const zh = chineseTextTag(locale);
  const [tab, setTab] = useState<"habits" | "wishlist">("habits");
  const [category, setCategory] = useState<WishCategory>("experience");
  const [title, setTitle] = useState("");
  const [note, setNote] = useState("");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const moment = now();
  const habits = sortHabits(
    tasks
      .filter(
        (task) => task.deletedAt === undefined && task.archivedAt === undefined && isHabit(task),
      )
      .map(habitRow),
    moment,
  );
  const progress = habitProgress(habits, moment);
  const wishes = normalizeWishlist(props.wishlist).filter(isVisibleWish);

  const addWish = () => {
    if (!title.trim()) return;
    const time = now().toISOString();
    const wish: Wish = {
      id: crypto.randomUUID(),
      title: title.trim(),
      category,
      createdAt: time,
      updatedAt: time,
    };
    if (note.trim()) wish.note = note.trim();
    onUpdateWishlist((stored) => [wish, ...normalizeWishlist(stored)]);
    setTitle("");
    setNote("");
  };
  const change = (id: string, edit: (wish: Wish) => Wish) =>
    onUpdateWishlist((stored) => updateWish(stored, id, edit));
  const sign = props.cloud
    ? (path: string) => props.cloud!.signAccountAttachmentUrl(path)
    : undefined;

  const pickPhoto = async (wishId: string, file: File | undefined) => {
    if (!file) return;
    setBusy(true);
    setError("");
    try {
      const photo = await addPhoto(file, {
        kind: "wish",
        owner: props.owner,
        userId: props.userId,
        cloud: props.userId ? props.cloud : null,
        attachments: props.attachments,
        now,
      });
      const time = now().toISOString();
      change(wishId, (stored) => ({
        ...stored,
        photos: [...(stored.photos ?? []), photo],
        updatedAt: time,
      }));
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
    <section className="cloud-sync-card habits-wishlist-view">
      <div className="feedback-tabs" role="tablist">
        <button
          type="button"
          role="tab"
          aria-selected={tab === "habits"}
          className={tab === "habits" ? "is-active" : ""}
          onClick={() => setTab("habits")}
        >
          {isZh ? zh`習慣打卡` : "Habits"} ({progress.doneToday}/{progress.total})
        </button>
        <button
          type="button"
          role="tab"
          aria-selected={tab === "wishlist"}
          className={tab === "wishlist" ? "is-active" : ""}
          onClick={() => setTab("wishlist")}
        >
          {isZh ? zh`心願單` : "Wishlist"} ({wishes.length})
        </button>
      </div>
      {tab === "habits" ? (
        <div className="habits-list">
          {habits.map((habit) => {
            const stats = habitStats(habit.checkIns, moment);
            const latest = latestCheckInToday(habit.checkIns, moment);
            return (
              <div key={habit.id} className="habit-card" data-habit={habit.id}>
                <div className="habit-card-head">
                  <strong>{habit.title}</strong>
                  <span className="habit-count">
                    {stats.todayCount}/{dailyTarget(habit)} ·{" "}
                    {isZh ? zh`連勝 ${stats.currentStreak}` : `${stats.currentStreak}d streak`}
                  </span>
                </div>
                <div className="habit-strip">
                  {recentCheckInStrip(habit.checkIns, 7, moment).map((day) => (
                    <span
                      key={day.dateKey}
                      title={displayDay(day.dateKey, locale, { weekday: true })}
                      className={`habit-dot${day.count > 0 ? " is-done" : ""}`}
                    />
                  ))}
                </div>
                <div className="cloud-actions">
                  <button
                    type="button"
                    className="cloud-primary"
                    onClick={() =>
                      onUpdateTaskCheckIns(
                        habit.id,
                        addCheckIn(habit.checkIns, now().toISOString()),
                      )
                    }
                  >
                    {isZh ? zh`打卡 +1` : "Check in"}
                  </button>
                  {latest !== null && (
                    <button
                      type="button"
                      onClick={() =>
                        onUpdateTaskCheckIns(habit.id, removeCheckIn(habit.checkIns, latest))
                      }
                    >
                      {isZh ? zh`復原一次` : "Undo"}
                    </button>
                  )}
                </div>
              </div>
            );
          })}
        </div>
      ) : (
        <div className="wishlist-view">
          <select
            aria-label={isZh ? zh`類別` : "Category"}
            value={category}
            onChange={(event) => setCategory(event.target.value as WishCategory)}
          >
            {WISH_CATEGORIES.map((item) => (
              <option key={item} value={item}>
                {categoryNames(locale)[item]}
              </option>
            ))}
          </select>
          <input
            placeholder={isZh ? zh`心願標題` : "Wish title"}
            value={title}
            onChange={(event) => setTitle(event.target.value)}
          />
          <input
            placeholder={isZh ? zh`備註（選填）` : "Note (optional)"}
            value={note}
            onChange={(event) => setNote(event.target.value)}
          />
          <button type="button" className="cloud-primary" onClick={addWish}>
            {isZh ? zh`加入心願` : "Add Wish"}
          </button>
          <div className="wishlist-cards">
            {wishes.map((wish) => (
              <div key={wish.id} className="wish-card">
                <div className="wish-card-head">
                  <strong>{wish.title}</strong>
                  <span className="pill">
                    {categoryNames(locale)[wish.category as WishCategory] ??
                      categoryNames(locale).other}
                  </span>
                </div>
                {wish.note && <p className="cloud-muted">{wish.note}</p>}
                {wish.photos?.some((photo) => photo.remoteUri || photo.localUri) && (
                  <div className="wish-photos-row">
                    {wish.photos
                      .filter((photo) => photo.remoteUri || photo.localUri)
                      .map((photo) => (
                        <PhotoImage
                          key={photo.id}
                          photo={photo}
                          size={64}
                          sign={sign}
                          attachments={props.attachments}
                        />
                      ))}
                  </div>
                )}
                <div className="cloud-actions">
                  <label className="import-file-btn">
                    {isZh ? zh`照片` : "Photo"}
                    <input
                      type="file"
                      accept={PHOTO_TYPES}
                      hidden
                      disabled={busy}
                      onChange={(event) => {
                        const file = event.target.files?.[0];
                        event.target.value = "";
                        void pickPhoto(wish.id, file);
                      }}
                    />
                  </label>
                  <button
                    type="button"
                    disabled={wish.convertedGoalId !== undefined}
                    onClick={() => {
                      props.onConvertWishToGoal(wish);
                      const time = now().toISOString();
                      change(wish.id, (stored) => ({
                        ...stored,
                        convertedGoalId: stored.convertedGoalId ?? stored.id,
                        updatedAt: time,
                      }));
                    }}
                  >
                    {wish.convertedGoalId
                      ? isZh
                        ? zh`已轉為目標`
                        : "Goal linked"
                      : isZh
                        ? zh`轉為目標`
                        : "Convert to Goal"}
                  </button>
                  <button
                    type="button"
                    aria-label="Delete wish"
                    onClick={() => {
                      const time = now().toISOString();
                      change(wish.id, (stored) => ({
                        ...stored,
                        deletedAt: time,
                        updatedAt: time,
                      }));
                    }}
                  >
                    ×
                  </button>
                </div>
              </div>
            ))}
          </div>
        </div>
      )}
      {error && (
        <p className="cloud-error" role="alert">
          {error}
        </p>
      )}
    </section>
  );
}
