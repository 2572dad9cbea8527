// The blocked users, newest block first, each with an Unblock button that asks first. Loads
// and unblocks take turns; only the answer of the newest load is shown.
import { useEffect, useRef, useState } from "react";
import { RefreshCw, User } from "lucide-react";
import { cloudErrorText } from "../cloud/cloudErrorText";
import type { BlockedUser } from "../cloud/social/blocks";
import { friendsTexts } from "./friendsTexts";

export interface BlockedUsersCloud {
  blockedUsers(): Promise<BlockedUser[]>;
  unblockUser(id: string): Promise<void>;
}

export function BlockedUsersList({ cloud, locale }: { cloud: BlockedUsersCloud; locale: string }) {
  const text = friendsTexts(locale);
  const title = text.english("friends.blockedTitle", "Blocked Users");
  const unblockLabel = text.english("friends.unblockShort", "Unblock");
  const [list, setList] = useState<BlockedUser[]>([]);
  const [loading, setLoading] = useState(true);
  const [unblocking, setUnblocking] = useState(false);
  const [error, setError] = useState<unknown>(null);
  const [confirming, setConfirming] = useState<BlockedUser | null>(null);
  const mounted = useRef(true);
  const inFlight = useRef(false);
  const loadSequence = useRef(0);
  const refreshButton = useRef<HTMLButtonElement>(null);
  const opener = useRef<HTMLButtonElement | null>(null);
  const confirmButton = useRef<HTMLButtonElement>(null);

  const load = async () => {
    if (inFlight.current) return;
    inFlight.current = true;
    const sequence = ++loadSequence.current;
    setLoading(true);
    setError(null);
    try {
      const blocked = await cloud.blockedUsers();
      if (mounted.current && sequence === loadSequence.current) {
        setList(blocked);
        setError(null);
      }
    } catch (failure) {
      if (mounted.current && sequence === loadSequence.current) setError(failure);
    } finally {
      inFlight.current = false;
      if (mounted.current) setLoading(false);
    }
  };

  useEffect(() => {
    mounted.current = true;
    void load();
    return () => {
      mounted.current = false;
    };
    // The list loads once when it opens; the refresh button loads it again.
  }, []);

  // The panel takes the focus when it opens and gives it back when it closes, once the page
  // shows the buttons enabled again.
  const panelWasOpen = useRef(false);
  useEffect(() => {
    if (confirming) {
      panelWasOpen.current = true;
      confirmButton.current?.focus();
    } else if (panelWasOpen.current && !unblocking) {
      panelWasOpen.current = false;
      const back = opener.current?.isConnected ? opener.current : refreshButton.current;
      back?.focus();
    }
  }, [confirming, unblocking]);

  const closePanel = () => setConfirming(null);

  const unblock = async (user: BlockedUser) => {
    if (inFlight.current) return;
    inFlight.current = true;
    setUnblocking(true);
    setError(null);
    try {
      await cloud.unblockUser(user.id);
      if (mounted.current) {
        setList((current) => current.filter((item) => item.id !== user.id));
        closePanel();
      }
    } catch (failure) {
      if (mounted.current) setError(failure);
    } finally {
      inFlight.current = false;
      if (mounted.current) setUnblocking(false);
    }
  };

  const disabled = loading || unblocking;
  const name = (user: BlockedUser) =>
    user.displayName || text.english("friends.unknownUser", "Unknown user");

  return (
    <section className="page-card workspace-blocked" aria-label={title}>
      <div className="workspace-friends-heading">
        <h2>{title}</h2>
        <button type="button" ref={refreshButton} disabled={disabled} onClick={() => void load()}>
          <RefreshCw size={15} aria-hidden="true" />
          {text.english("friends.refreshBlocked", "Refresh blocked list")}
        </button>
      </div>
      {loading && (
        <p className="cloud-muted" role="status">
          {text.english("friends.loadingBlocked", "Loading blocked users…")}
        </p>
      )}
      {!loading && list.length === 0 && error === null && (
        <p className="cloud-empty" role="status">
          {text.english("friends.blockedEmptyTitle", "No blocked users")}
        </p>
      )}
      {error !== null && (
        <p className="cloud-error" role="alert">
          {cloudErrorText(locale, error)}
        </p>
      )}
      {list.length > 0 && (
        <ul className="cloud-friend-list">
          {list.map((user) => (
            <li key={user.id} className="cloud-friend-row">
              <span className="workspace-friend-avatar" aria-hidden="true">
                <User size={16} />
              </span>
              <span className="workspace-friend-name">{name(user)}</span>
              <button
                type="button"
                disabled={disabled}
                onClick={(event) => {
                  opener.current = event.currentTarget;
                  setError(null);
                  setConfirming(user);
                }}
              >
                {unblockLabel}
              </button>
            </li>
          ))}
        </ul>
      )}
      {confirming && (
        <div
          className="cloud-review"
          role="group"
          aria-label={`${unblockLabel} · ${name(confirming)}`}
        >
          <h3>
            {unblockLabel} · {name(confirming)}
          </h3>
          <p>
            {text.english(
              "friends.unblockConfirmBody",
              "The person will not automatically become your friend again.",
            )}
          </p>
          <div className="cloud-actions">
            <button type="button" onClick={closePanel}>
              {text.copy("cancel")}
            </button>
            <button
              type="button"
              ref={confirmButton}
              className="cloud-primary"
              disabled={disabled}
              onClick={() => void unblock(confirming)}
            >
              {unblockLabel}
            </button>
          </div>
        </div>
      )}
    </section>
  );
}
