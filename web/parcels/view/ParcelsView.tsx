// The parcels page: the pending parcels with their pickup codes, the form that adds parcels
// from a pasted courier message, the parcels picked up today, the friends who always receive
// the user's parcels and the sharing invitations of friends. Every change goes through the
// parcel controller; the page keeps only what the user is typing and choosing.
import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { ClipboardPaste, Package, RefreshCw, Undo2, Users } from "lucide-react";
import { cloudErrorText } from "../../cloud/cloudErrorText";
import type { Friendship } from "../../cloud/social/friends";
import type { Task } from "../../tasks/taskTypes";
import type { ParcelController, ParcelEntry } from "../ledger/parcelController";
import { recognizePickupCodes } from "../recognizer/recognizePickupCodes";
import { ParcelCard } from "./ParcelCard";
import { IncomingShares, SharingForm } from "./ParcelSharing";
import { parcelTexts } from "./parcelTexts";
import "./parcels.css";

const MAX_TEXT = 4000;

/** What the page needs of the cloud client. */
export interface ParcelsCloud {
  getSnapshot(): { user: { id: string } | null };
  friends(): Promise<Friendship[]>;
}

export interface ParcelsViewProps {
  controller: ParcelController;
  cloud: ParcelsCloud;
  locale: string;
  onSignIn(): void;
}

export function ParcelsView({ controller, cloud, locale, onSignIn }: ParcelsViewProps) {
  const state = useSyncExternalStore(
    controller.subscribe,
    controller.getSnapshot,
    controller.getSnapshot,
  );
  const t = parcelTexts(locale);
  const [text, setText] = useState("");
  const [working, setWorking] = useState(false);
  const [error, setError] = useState<unknown>(null);
  const [feedback, setFeedback] = useState("");
  const [sharingOpen, setSharingOpen] = useState(false);
  const [friends, setFriends] = useState<Friendship[]>([]);
  const [selected, setSelected] = useState<string[]>([]);
  const [removed, setRemoved] = useState<Task | null>(null);
  const mounted = useRef(true);
  const workingRef = useRef(false);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // One action at a time; a failure shows as the page's error line.
  const run = async (action: () => Promise<void>) => {
    if (workingRef.current) return;
    workingRef.current = true;
    setWorking(true);
    setError(null);
    setFeedback("");
    try {
      await action();
    } catch (failure) {
      if (mounted.current) setError(failure);
    } finally {
      workingRef.current = false;
      if (mounted.current) setWorking(false);
    }
  };
  const ifMounted = (change: () => void) => {
    if (mounted.current) change();
  };

  const disabled = working || state.busy;
  const tooLong = text.length > MAX_TEXT;
  const me = cloud.getSnapshot().user?.id ?? "";

  const submit = () =>
    run(async () => {
      const submitted = text;
      if (recognizePickupCodes(submitted).length === 0) {
        ifMounted(() => setFeedback(t("parcel.notFound", "No pickup code found")));
        return;
      }
      const added = await controller.addText(submitted, (place) =>
        place
          ? t("parcel.taskTitle", "Pick up parcel · {station}", { station: place })
          : t("parcel.taskTitleNoStation", "Pick up parcel"),
      );
      ifMounted(() => {
        if (added > 0) {
          setText((current) => (current === submitted ? "" : current));
          setFeedback(t("parcel.added", "Added {count} parcels to pick up", { count: added }));
        } else {
          setFeedback(t("parcel.alreadyAdded", "These pickup codes were already added"));
        }
      });
    });

  const pasteFromClipboard = () =>
    run(async () => {
      const pasted = await navigator.clipboard.readText();
      ifMounted(() => setText(pasted));
    });

  const chooseFriends = () => {
    if (!state.signedIn) {
      onSignIn();
      return;
    }
    void run(async () => {
      const rows = await cloud.friends();
      ifMounted(() => {
        setFriends(rows.filter((row) => row.status === "accepted"));
        setSelected([...state.recipientIds, ...state.pendingRecipientIds]);
        setSharingOpen(true);
      });
    });
  };

  const saveSharing = () =>
    run(async () => {
      await controller.setRecipients(selected);
      ifMounted(() => {
        setSharingOpen(false);
        setFeedback(t("parcelSharing.saved", "Sharing saved"));
      });
    });

  const copyCode = (code: string) =>
    run(async () => {
      await navigator.clipboard.writeText(code);
      ifMounted(() => setFeedback(t("parcel.copied", "Copied")));
    });

  const collect = (entry: ParcelEntry) => run(() => controller.collect(entry, !entry.collected));

  const remove = (entry: ParcelEntry) =>
    run(async () => {
      const task = await controller.remove(entry);
      ifMounted(() => setRemoved(task));
    });

  const undo = () => {
    const task = removed;
    if (!task) return;
    setRemoved(null);
    void run(() => controller.restoreRemoved(task));
  };

  const shownError = error ?? (state.error ? { code: state.error } : null);
  const collectedCodes = state.collected.reduce((sum, entry) => sum + entry.codes.length, 0);
  const card = (entry: ParcelEntry) => (
    <ParcelCard
      key={entry.id}
      entry={entry}
      locale={locale}
      disabled={disabled}
      working={working}
      onCopy={copyCode}
      onCollect={collect}
      onRemove={remove}
    />
  );

  return (
    <section
      className="cloud-panel cloud-page parcel-panel"
      aria-label={t("parcel.settingsTitle", "Pickup codes")}
    >
      <header className="page-heading">
        <div className="page-heading-titles">
          <h1 className="workspace-page-title">{t("parcel.sectionTitle", "Parcels to pick up")}</h1>
          <p className="cloud-muted">
            {t("parcel.pendingCount", "{count} parcels", {
              count: state.pendingCount.toLocaleString(locale),
            })}
          </p>
        </div>
        <div className="page-heading-actions">
          <button
            type="button"
            disabled={disabled}
            onClick={() => void run(() => controller.refresh())}
          >
            <RefreshCw size={15} aria-hidden="true" />
            {t("common.refresh", "Refresh")}
          </button>
          <button type="button" disabled={disabled} onClick={chooseFriends}>
            <Users size={15} aria-hidden="true" />
            {t("parcelSharing.selectFriends", "Choose friends")}
          </button>
        </div>
      </header>

      <form
        className="page-card parcel-add"
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        <label htmlFor="parcel-message">{t("parcel.pasteLabel", "Paste a pickup message")}</label>
        <textarea
          id="parcel-message"
          rows={3}
          value={text}
          placeholder={t(
            "parcel.pastePlaceholder",
            "Paste one or more courier text messages with pickup codes",
          )}
          aria-describedby="parcel-input-length"
          onChange={(event) => setText(event.target.value)}
        />
        <div className="cloud-actions parcel-add-actions">
          <span id="parcel-input-length" className={tooLong ? "cloud-error" : "cloud-muted"}>
            {text.length.toLocaleString(locale)}
            {" / 4,000"}
          </span>
          <button type="button" disabled={working} onClick={() => void pasteFromClipboard()}>
            <ClipboardPaste size={15} aria-hidden="true" />
            {t("parcel.pasteLabel", "Paste a pickup message")}
          </button>
          <button
            type="submit"
            className="cloud-primary"
            disabled={working || !text.trim() || tooLong}
          >
            {t("parcel.recognize", "Recognize and add")}
          </button>
        </div>
      </form>

      {state.incomingShares.length > 0 && (
        <IncomingShares
          shares={state.incomingShares}
          locale={locale}
          disabled={disabled}
          onRespond={(id, accept) => void run(() => controller.respondToSharingRequest(id, accept))}
        />
      )}

      {sharingOpen && (
        <SharingForm
          friends={friends}
          me={me}
          selected={selected}
          recipientIds={state.recipientIds}
          pendingRecipientIds={state.pendingRecipientIds}
          locale={locale}
          canSave={state.loaded && !disabled}
          onSelect={setSelected}
          onCancel={() => setSharingOpen(false)}
          onSave={() => void saveSharing()}
        />
      )}

      {shownError !== null && (
        <p className="cloud-error" role="alert">
          {cloudErrorText(locale, shownError)}
        </p>
      )}
      {feedback && (
        <p className="cloud-feedback" role="status">
          {feedback}
        </p>
      )}
      {removed && (
        <div className="cloud-feedback cloud-actions parcel-undo" role="status">
          <span>{t("undo.taskDeleted", "Deleted “{title}”", { title: removed.title })}</span>
          <button type="button" onClick={undo}>
            <Undo2 size={15} aria-hidden="true" />
            {t("undo.actionLabel", "Undo")}
          </button>
        </div>
      )}

      {state.pending.length > 0 ? (
        <div className="parcel-grid">{state.pending.map(card)}</div>
      ) : (
        <div className="cloud-empty parcel-empty">
          <Package size={36} aria-hidden="true" />
          <p>{t("parcel.emptyTitle", "No parcels to pick up")}</p>
        </div>
      )}

      {state.collected.length > 0 && (
        <details className="parcel-collected">
          <summary>
            {t("parcelSharing.collectedToday", "Picked up today")}
            {" · "}
            {collectedCodes.toLocaleString(locale)}
          </summary>
          <div className="parcel-grid">{state.collected.map(card)}</div>
        </details>
      )}
    </section>
  );
}
