// The account panel's card of the cloud attachment space: the usage against the quota, the
// automatic-sync window, and the list of stored originals from which the user removes cloud
// copies. Removing a cloud copy never touches the original on this computer.
import { Cloud } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { PressButton } from "../shell/components/PressButton";
import type {
  CloudAttachmentInventory,
  CloudAttachmentItem,
  DeletionResult,
} from "./cloudInventory";
import { SYNC_WINDOWS, type AttachmentQuotaUsage, type SyncWindowDays } from "./cloudSpace";
import { formatBytes, spaceCountText, spaceText, type PlainKey } from "./cloudSpaceCopy";
import {
  cloudOnlyCount,
  expiredItems,
  FILTERS,
  isSpaceFull,
  safeItems,
  shownItems,
  shownUsage,
  totalBytes,
  usedPercent,
  type SpaceFilter,
  type SpaceSort,
} from "./cloudSpaceView";
import "./cloudSpace.css";

/** The cloud client's members the card uses. */
export interface SpaceCloud {
  fetchCloudAttachmentInventory(): Promise<CloudAttachmentInventory>;
  deleteCloudAttachmentBackups(items: readonly CloudAttachmentItem[]): Promise<DeletionResult>;
  saveAttachmentSyncWindow(days: SyncWindowDays): Promise<SyncWindowDays>;
}

export interface CloudAttachmentSpacePanelProps {
  cloud: SpaceCloud;
  state: { attachmentQuotaExceeded?: boolean; attachmentQuotaUsage?: AttachmentQuotaUsage };
  locale: string;
  /** The page's confirmation panel; absent, nothing is asked. */
  confirm?: (question: string) => boolean;
  now?: () => number;
}

const FILTER_KEYS: Record<SpaceFilter, PlainKey> = {
  all: "filterAll",
  orphan: "kindOrphan",
  completed: "filterCompleted",
  large: "filterLarge",
  "cloud-only": "filterCloudOnly",
};

const WINDOW_KEYS: [SyncWindowDays, PlainKey][] = [
  [null, "windowAll"],
  ...SYNC_WINDOWS.map((days): [SyncWindowDays, PlainKey] => [days, `window${days}d` as PlainKey]),
];

const KIND_KEYS: Record<CloudAttachmentItem["kind"], PlainKey> = {
  orphan: "kindOrphan",
  "wishlist-photo": "kindWishlist",
  "diary-photo": "kindDiary",
  "task-voice": "kindVoice",
  "task-photo": "kindPhoto",
};

// Photos of wishes and diary entries carry a stored name of ids only: their kind names them.
function itemTitle(item: CloudAttachmentItem, text: (key: PlainKey) => string): string {
  if (item.ownerTitle) return item.ownerTitle;
  if (item.kind === "orphan") return text("orphanLabel");
  if (item.kind === "wishlist-photo" || item.kind === "diary-photo") {
    return text(KIND_KEYS[item.kind]);
  }
  return item.fileName;
}

function monthOf(createdAt: string | null): string | null {
  const time = createdAt ? new Date(createdAt) : null;
  if (!time || Number.isNaN(time.getTime())) return null;
  return `${time.getFullYear()}/${String(time.getMonth() + 1).padStart(2, "0")}`;
}

export function CloudAttachmentSpacePanel({
  cloud,
  state,
  locale,
  confirm,
  now = Date.now,
}: CloudAttachmentSpacePanelProps) {
  const text = (key: PlainKey) => spaceText(locale, key);
  const [open, setOpen] = useState(state.attachmentQuotaExceeded === true);
  const [inventory, setInventory] = useState<CloudAttachmentInventory | null>(null);
  const [loading, setLoading] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [savingWindow, setSavingWindow] = useState(false);
  const [error, setError] = useState("");
  const [result, setResult] = useState("");
  const [sort, setSort] = useState<SpaceSort>("size");
  const [filter, setFilter] = useState<SpaceFilter>("all");
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const loads = useRef(0);
  const live = useRef({ mounted: true, open });
  live.current.open = open;

  useEffect(() => {
    live.current.mounted = true;
    return () => {
      live.current.mounted = false;
    };
  }, []);

  async function load() {
    const request = (loads.current += 1);
    setLoading(true);
    setError("");
    try {
      const next = await cloud.fetchCloudAttachmentInventory();
      if (!live.current.mounted || !live.current.open || request !== loads.current) return;
      setInventory(next);
      const paths = new Set(next.items.map((item) => item.objectPath));
      setSelected((current) => new Set([...current].filter((path) => paths.has(path))));
    } catch {
      if (live.current.mounted && live.current.open && request === loads.current) {
        setError(text("loadFailed"));
      }
    } finally {
      if (live.current.mounted && request === loads.current) setLoading(false);
    }
  }

  // Opened at first when the space is full: the list is loaded at once.
  useEffect(() => {
    if (open && inventory === null) void load();
    // Only the first render decides this.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  function toggleOpen() {
    if (open) {
      loads.current += 1;
      setLoading(false);
      setOpen(false);
      return;
    }
    live.current.open = true;
    setOpen(true);
    if (inventory === null) void load();
  }

  async function chooseWindow(days: SyncWindowDays) {
    if (savingWindow || !inventory || inventory.syncWindowDays === days) return;
    setSavingWindow(true);
    setError("");
    try {
      const stored = await cloud.saveAttachmentSyncWindow(days);
      if (live.current.mounted) {
        setInventory((current) => (current ? { ...current, syncWindowDays: stored } : current));
      }
    } catch {
      if (live.current.mounted) setError(text("loadFailed"));
    } finally {
      if (live.current.mounted) setSavingWindow(false);
    }
  }

  async function remove(items: readonly CloudAttachmentItem[]) {
    if (items.length === 0 || deleting) return;
    const size = totalBytes(items);
    const cloudOnly = cloudOnlyCount(items);
    const question =
      cloudOnly > 0
        ? spaceCountText(locale, "confirmCloudOnly", items.length, size, cloudOnly)
        : spaceCountText(locale, "confirmBody", items.length, size);
    if (confirm && !confirm(question)) return;
    setError("");
    setResult("");
    setDeleting(true);
    try {
      const outcome = await cloud.deleteCloudAttachmentBackups(items);
      if (!live.current.mounted) return;
      setResult(spaceCountText(locale, "deletedResult", outcome.deletedCount, outcome.freedBytes));
      setSelected(new Set());
      if (live.current.open) void load();
      else setInventory(null);
    } catch {
      if (live.current.mounted) setError(text("loadFailed"));
    } finally {
      if (live.current.mounted) setDeleting(false);
    }
  }

  const usage = shownUsage(inventory, state.attachmentQuotaUsage);
  const full = isSpaceFull(usage, state.attachmentQuotaExceeded);
  const percent = usedPercent(usage);
  const shown = inventory ? shownItems(inventory.items, filter, sort) : [];
  const expired = inventory ? expiredItems(inventory, now()) : [];
  const safe = safeItems(shown);
  const allSafeSelected = safe.length > 0 && safe.every((item) => selected.has(item.objectPath));
  const chosen = inventory ? inventory.items.filter((item) => selected.has(item.objectPath)) : [];

  const toggleSafe = () =>
    setSelected((current) => {
      const next = new Set(current);
      for (const item of safe) {
        if (allSafeSelected) next.delete(item.objectPath);
        else next.add(item.objectPath);
      }
      return next;
    });

  const toggleItem = (path: string) =>
    setSelected((current) => {
      const next = new Set(current);
      if (next.has(path)) next.delete(path);
      else next.add(path);
      return next;
    });

  return (
    <section
      className="settings-section cloud-sync-card cloud-space-card"
      aria-label={text("title")}
    >
      <div className="cloud-sync-heading">
        <h2>
          <Cloud size={16} aria-hidden="true" /> {text("title")}
        </h2>
        {full && <span className="pill cloud-space-full">{text("fullBadge")}</span>}
      </div>
      <p className="cloud-space-usage">
        {formatBytes(usage.usedBytes)} / {formatBytes(usage.limitBytes)}
      </p>
      <div
        className="cloud-space-bar"
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={percent}
        aria-label={text("title")}
      >
        <span className={full ? "is-full" : undefined} style={{ width: `${percent}%` }} />
      </div>
      <p className="cloud-muted">{text(full ? "fullNotice" : "keepLocalNote")}</p>
      <div className="cloud-actions">
        <PressButton aria-expanded={open} onClick={toggleOpen}>
          {text(open ? "hide" : "manage")}
        </PressButton>
        {open && (
          <PressButton disabled={loading || deleting} onClick={() => void load()}>
            {text("refresh")}
          </PressButton>
        )}
      </div>
      {open && (
        <div className="cloud-space-body">
          {error && (
            <p className="cloud-space-error" role="alert">
              {error}
            </p>
          )}
          {result && (
            <p className="cloud-space-result" role="status">
              {result}
            </p>
          )}
          {loading && !inventory && <p className="cloud-muted">{text("loading")}</p>}
          {inventory && (
            <>
              <div className="cloud-space-window">
                <h3>{text("windowTitle")}</h3>
                <p className="cloud-muted">{text("windowHint")}</p>
                <div className="segmented" role="group" aria-label={text("windowTitle")}>
                  {WINDOW_KEYS.map(([days, key]) => (
                    <button
                      key={key}
                      type="button"
                      aria-pressed={inventory.syncWindowDays === days}
                      disabled={savingWindow}
                      onClick={() => void chooseWindow(days)}
                    >
                      {text(key)}
                    </button>
                  ))}
                </div>
              </div>
              {expired.length > 0 && (
                <div className="cloud-space-row">
                  <span>
                    {spaceCountText(locale, "expiredTitle", expired.length, totalBytes(expired))}
                  </span>
                  <PressButton disabled={deleting} onClick={() => void remove(expired)}>
                    {text("cleanExpired")}
                  </PressButton>
                </div>
              )}
              {inventory.orphans.length > 0 && (
                <div className="cloud-space-row">
                  <span>
                    {spaceCountText(
                      locale,
                      "orphansTitle",
                      inventory.orphans.length,
                      totalBytes(inventory.orphans),
                    )}
                  </span>
                  <PressButton disabled={deleting} onClick={() => void remove(inventory.orphans)}>
                    {text("cleanOrphans")}
                  </PressButton>
                </div>
              )}
              <div className="cloud-space-controls">
                <div className="segmented" role="group" aria-label={text("filterAll")}>
                  {FILTERS.map((value) => (
                    <button
                      key={value}
                      type="button"
                      aria-pressed={filter === value}
                      onClick={() => setFilter(value)}
                    >
                      {text(FILTER_KEYS[value])}
                    </button>
                  ))}
                </div>
                <div className="segmented" role="group" aria-label={text("sortSize")}>
                  {(["size", "date"] as const).map((value) => (
                    <button
                      key={value}
                      type="button"
                      aria-pressed={sort === value}
                      onClick={() => setSort(value)}
                    >
                      {text(value === "size" ? "sortSize" : "sortDate")}
                    </button>
                  ))}
                </div>
                {safe.length > 0 && (
                  <PressButton onClick={toggleSafe}>
                    {text(allSafeSelected ? "unselectAll" : "safeSelectAll")}
                  </PressButton>
                )}
              </div>
              {shown.length === 0 ? (
                <p className="cloud-muted">{text("empty")}</p>
              ) : (
                <ul className="cloud-space-list">
                  {shown.map((item) => (
                    <li key={item.objectPath}>
                      <label>
                        <input
                          type="checkbox"
                          checked={selected.has(item.objectPath)}
                          onChange={() => toggleItem(item.objectPath)}
                        />
                        <span className="cloud-space-item">
                          <span className="cloud-space-item-title">{itemTitle(item, text)}</span>
                          <span className="cloud-muted">
                            {text(KIND_KEYS[item.kind])} · {formatBytes(item.byteSize)}
                            {item.taskCompleted && ` · ${text("completedTag")}`}
                            {monthOf(item.createdAt) && ` · ${monthOf(item.createdAt)}`}
                            {" · "}
                            {item.hasLocalOriginal ? (
                              text("localKept")
                            ) : (
                              <span className="cloud-space-cloud-only">{text("cloudOnly")}</span>
                            )}
                          </span>
                        </span>
                      </label>
                    </li>
                  ))}
                </ul>
              )}
              {chosen.length > 0 && (
                <PressButton
                  className="cloud-danger cloud-space-delete"
                  disabled={deleting}
                  onClick={() => void remove(chosen)}
                >
                  {deleting
                    ? text("deleting")
                    : spaceCountText(locale, "deleteSelected", chosen.length, totalBytes(chosen))}
                </PressButton>
              )}
            </>
          )}
        </div>
      )}
    </section>
  );
}
