// The two forms above the lists: finding people by name, and invitation codes (using a
// friend's, or creating one's own to copy as a link).
import { useState } from "react";
import { Copy, Search, Ticket, UserPlus } from "lucide-react";
import type { PublicProfile } from "../cloud/social/friends";
import { SEARCH_MAX, SEARCH_MIN } from "../cloud/social/friends";
import { MAKER_SITE } from "../shell/deployment";
import type { RunAction } from "./actionRunner";
import type { FriendsTexts } from "./friendsTexts";

export interface FriendToolsCloud {
  searchFriends(query: string): Promise<PublicProfile[]>;
  requestFriend(id: string): Promise<void>;
  useInvite(code: string): Promise<void>;
  createInvite(): Promise<string>;
}

const INVITE_MAX = 12;
const INVITE_MIN = 4;

/** The address a friend opens to use the code. */
export function inviteLink(code: string): string {
  return `https://${MAKER_SITE}/invite/${code}`;
}

export function profileName(profile: PublicProfile | undefined, text: FriendsTexts): string {
  const { zh } = text;
  return profile?.display_name?.trim() || text.keyed("friends.unknownFriend", zh`好友`, "Friend");
}

export function FriendTools(props: {
  cloud: FriendToolsCloud;
  text: FriendsTexts;
  busy: boolean;
  run: RunAction;
  reload(): Promise<() => void>;
}) {
  const { cloud, text, busy, run, reload } = props;
  const [query, setQuery] = useState("");
  const [results, setResults] = useState<PublicProfile[] | null>(null);
  const [code, setCode] = useState("");
  const [created, setCreated] = useState("");
  const sent = text.copy("sent");

  const search = () =>
    run(async () => {
      const found = await cloud.searchFriends(query);
      return () => setResults(found);
    });
  const add = (id: string) =>
    run(async () => {
      await cloud.requestFriend(id);
      return reload();
    }, sent);
  const redeemCode = () =>
    run(async () => {
      await cloud.useInvite(code);
      return reload();
    }, sent);
  const createCode = () =>
    run(async () => {
      const fresh = await cloud.createInvite();
      return () => setCreated(fresh);
    });
  const copyLink = () =>
    run(async () => {
      await navigator.clipboard.writeText(inviteLink(created));
    }, text.copy("copied"));

  return (
    <div className="workspace-friends-tools">
      <form
        className="page-card workspace-friends-tool"
        onSubmit={(event) => {
          event.preventDefault();
          void search();
        }}
      >
        <label htmlFor="friends-search">{text.copy("search")}</label>
        <div className="cloud-inline-form">
          <input
            id="friends-search"
            type="search"
            value={query}
            minLength={SEARCH_MIN}
            maxLength={SEARCH_MAX}
            onChange={(event) => setQuery(event.target.value)}
          />
          <button
            type="submit"
            aria-label={text.copy("search")}
            disabled={busy || query.trim().length < SEARCH_MIN}
          >
            <Search size={15} aria-hidden="true" />
          </button>
        </div>
        {results !== null && results.length === 0 && (
          <p className="cloud-muted">{text.copy("noResults")}</p>
        )}
        {results !== null && results.length > 0 && (
          <ul className="cloud-friend-list">
            {results.map((profile) => (
              <li key={profile.id} className="cloud-friend-row">
                <span className="workspace-friend-name">{profileName(profile, text)}</span>
                <button type="button" disabled={busy} onClick={() => void add(profile.id)}>
                  <UserPlus size={15} aria-hidden="true" />
                  {text.copy("addFriend")}
                </button>
              </li>
            ))}
          </ul>
        )}
      </form>

      <form
        className="page-card workspace-friends-tool"
        onSubmit={(event) => {
          event.preventDefault();
          void redeemCode();
        }}
      >
        <label htmlFor="friends-invite">{text.copy("inviteCode")}</label>
        <div className="cloud-inline-form">
          <input
            id="friends-invite"
            value={code}
            maxLength={INVITE_MAX}
            pattern="[A-Z0-9]{4,12}"
            autoCapitalize="characters"
            spellCheck={false}
            onChange={(event) => setCode(event.target.value.toUpperCase())}
          />
          <button type="submit" disabled={busy || code.trim().length < INVITE_MIN}>
            <Ticket size={15} aria-hidden="true" />
            {text.copy("invite")}
          </button>
        </div>
        <div className="cloud-actions">
          <button type="button" disabled={busy} onClick={() => void createCode()}>
            {text.copy("createInvite")}
          </button>
          {created && (
            <>
              <code className="workspace-friends-code">{created}</code>
              <button type="button" onClick={() => void copyLink()}>
                <Copy size={15} aria-hidden="true" />
                {text.copy("copy")}
              </button>
            </>
          )}
        </div>
      </form>
    </div>
  );
}
