// One parcel: its place, its pickup codes as copy buttons, who picked it up, and its actions.
import { Check, Copy, Trash2, Undo2 } from "lucide-react";
import type { ParcelEntry } from "../ledger/parcelController";
import { parcelTexts } from "./parcelTexts";

export function ParcelCard(props: {
  entry: ParcelEntry;
  locale: string;
  disabled: boolean;
  working: boolean;
  onCopy(code: string): void;
  onCollect(entry: ParcelEntry): void;
  onRemove(entry: ParcelEntry): void;
}) {
  const { entry } = props;
  const t = parcelTexts(props.locale);
  const friend = t("friends.unknownFriend", "Friend");
  const heading = entry.location || entry.station || entry.title;
  const shared = entry.shared;
  const sharedNote = shared
    ? entry.own
      ? t("parcelSharing.mine", "My parcel")
      : t("parcelSharing.owner", "{name}’s parcel", { name: shared.ownerDisplayName || friend })
    : "";
  const className = entry.collected
    ? "parcel-card page-card is-collected"
    : "parcel-card page-card";

  return (
    <article className={className}>
      <div className="parcel-card-heading">
        <h2>{heading}</h2>
        {sharedNote && <span className="parcel-note">{sharedNote}</span>}
      </div>
      <div className="parcel-codes">
        {entry.codes.map((code) => (
          <button
            key={code}
            type="button"
            className="parcel-code"
            dir="ltr"
            aria-label={`${t("parcel.copyCode", "Copy pickup code")}: ${code}`}
            onClick={() => props.onCopy(code)}
          >
            <span>{code}</span>
            <Copy size={15} aria-hidden="true" />
          </button>
        ))}
      </div>
      {entry.station && entry.station !== heading && (
        <p className="parcel-station">{entry.station}</p>
      )}
      {shared?.collected && (
        <p className="cloud-muted">
          {t("parcelSharing.collectedBy", "Picked up by {name}", {
            name: shared.collectorDisplayName || friend,
          })}
        </p>
      )}
      <div className="cloud-actions">
        {entry.pendingSync ? (
          <span className="cloud-muted">{t("parcelSharing.updating", "Syncing…")}</span>
        ) : entry.collected ? (
          <button type="button" disabled={props.disabled} onClick={() => props.onCollect(entry)}>
            <Undo2 size={15} aria-hidden="true" />
            {t("parcelSharing.restore", "Restore to uncollected")}
          </button>
        ) : (
          <button
            type="button"
            className="cloud-primary"
            disabled={props.disabled}
            onClick={() => props.onCollect(entry)}
          >
            <Check size={15} aria-hidden="true" />
            {t("parcel.markPicked", "Picked up")}
          </button>
        )}
        {entry.own && (
          <button
            type="button"
            className="parcel-delete"
            aria-label={`${t("common.delete", "Delete")} ${entry.title}`}
            title={`${t("common.delete", "Delete")} ${entry.title}`}
            disabled={props.working || props.disabled || entry.pendingSync}
            onClick={() => props.onRemove(entry)}
          >
            <Trash2 size={15} aria-hidden="true" />
          </button>
        )}
      </div>
    </article>
  );
}
