// The sharing invitations received from friends, and the form that chooses the friends who
// always receive the user's parcels.
import type { Friendship } from "../../cloud/social/friends";
import type { IncomingShare } from "../ledger/sharedParcels";
import { otherParty } from "../../cloud/social/friends";
import { parcelTexts } from "./parcelTexts";

export function IncomingShares(props: {
  shares: IncomingShare[];
  locale: string;
  disabled: boolean;
  onRespond(id: string, accept: boolean): void;
}) {
  const t = parcelTexts(props.locale);
  const title = t("parcelSharing.incomingTitle", "Received sharing");
  return (
    <section className="page-card parcel-sharing" aria-label={title}>
      <h2>{title}</h2>
      {props.shares.map((share) => {
        const name = share.ownerDisplayName || t("friends.unknownFriend", "Friend");
        return (
          <article key={share.id} className="parcel-share">
            <strong>{name}</strong>
            {share.status === "pending" ? (
              <>
                <p className="cloud-muted">
                  {t(
                    "parcelSharing.receiveConsent",
                    "Accept to receive {name}’s current and future pickup codes and addresses, and mark parcels as picked up or restore them. Your own codes will not be shared with them.",
                    { name },
                  )}
                </p>
                <div className="cloud-actions">
                  <button
                    type="button"
                    className="cloud-primary"
                    disabled={props.disabled}
                    onClick={() => props.onRespond(share.id, true)}
                  >
                    {t("parcelSharing.accept", "Accept")}
                  </button>
                  <button
                    type="button"
                    disabled={props.disabled}
                    onClick={() => props.onRespond(share.id, false)}
                  >
                    {t("parcelSharing.decline", "Decline")}
                  </button>
                </div>
              </>
            ) : (
              <div className="cloud-actions">
                <span className="cloud-muted">
                  {t("parcelSharing.sharingActive", "Sharing active")}
                </span>
                <button
                  type="button"
                  disabled={props.disabled}
                  onClick={() => props.onRespond(share.id, false)}
                >
                  {t("parcelSharing.stopReceiving", "Stop receiving")}
                </button>
              </div>
            )}
          </article>
        );
      })}
    </section>
  );
}

export function SharingForm(props: {
  friends: Friendship[];
  me: string;
  selected: string[];
  recipientIds: string[];
  pendingRecipientIds: string[];
  locale: string;
  canSave: boolean;
  onSelect(ids: string[]): void;
  onCancel(): void;
  onSave(): void;
}) {
  const t = parcelTexts(props.locale);
  const toggle = (id: string, on: boolean) =>
    props.onSelect(on ? [...props.selected, id] : props.selected.filter((known) => known !== id));
  const status = (id: string) =>
    props.pendingRecipientIds.includes(id)
      ? t("parcelSharing.waitingConsent", "Waiting for approval")
      : props.recipientIds.includes(id)
        ? t("parcelSharing.sharingActive", "Sharing active")
        : "";

  return (
    <section className="page-card parcel-sharing">
      <h2>{t("parcelSharing.title", "Always share with friends")}</h2>
      <p className="cloud-muted">
        {t(
          "parcelSharing.hint",
          "Invite friends to receive your pending and new pickup codes and addresses. Sharing starts only after they accept; they can mark parcels as picked up or restore them.",
        )}
      </p>
      <fieldset>
        <legend>{t("parcelSharing.selectFriends", "Choose friends")}</legend>
        {props.friends.length === 0 && (
          <p className="cloud-muted">
            {t("parcelSharing.noFriends", "Add a friend to pick up parcels together.")}
          </p>
        )}
        {props.friends.map((friendship) => {
          const id = otherParty(friendship, props.me);
          const name = friendship.profile?.display_name || t("friends.unknownFriend", "Friend");
          const note = status(id);
          return (
            <label key={friendship.id} className="parcel-recipient">
              <input
                type="checkbox"
                checked={props.selected.includes(id)}
                onChange={(event) => toggle(id, event.target.checked)}
              />
              <span>
                {name}
                {note && ` · ${note}`}
              </span>
            </label>
          );
        })}
      </fieldset>
      <div className="cloud-actions">
        <button type="button" onClick={props.onCancel}>
          {t("common.cancel", "Cancel")}
        </button>
        <button
          type="button"
          className="cloud-primary"
          disabled={!props.canSave}
          onClick={props.onSave}
        >
          {t("parcelSharing.save", "Save sharing")}
        </button>
      </div>
    </section>
  );
}
