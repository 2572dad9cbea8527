// The friends page: search and invitation codes, incoming and outgoing requests, the friend
// list, a one-to-one chat with report and block in the inspector, and, from the header, the
// blocked list and the spaces tab. The page is built for one signed-in user and one workspace
// owner; the frame builds it afresh when either changes.
import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { RefreshCw, ShieldBan, User } from "lucide-react";
import { cloudErrorText } from "../cloud/cloudErrorText";
import type { DesktopCloudState } from "../cloud/cloudClientTypes";
import { DesktopCloudError } from "../cloud/cloudError";
import type { TaskAssignment } from "../cloud/sharing/assignments";
import type { CollaborationMode } from "../cloud/sharing/sharedSnapshot";
import type { BlockedUser } from "../cloud/social/blocks";
import type { DirectMessage } from "../cloud/social/chat";
import { otherParty, type Friendship } from "../cloud/social/friends";
import { Mascot } from "../shell/mascot/Mascot";
import { createActionRunner } from "./actionRunner";
import { BlockedUsersList } from "./BlockedUsersList";
import { ChatPanel, type ChatCloud, type OpenChat } from "./ChatPanel";
import { FriendTools, profileName, type FriendToolsCloud } from "./FriendTools";
import { friendsTexts } from "./friendsTexts";
import { mergeMessages } from "./mergeMessages";
import { SharedTasksCard } from "./sharing/SharedTasksCard";
import { ShareTaskForm } from "./sharing/ShareTaskForm";
import { acceptedFriends } from "./sharing/shareFriends";
import type { AssignmentAction } from "./sharing/sharedTaskRules";
import { SpacesPanel, type SpaceProcedure } from "./spaces/SpacesPanel";
import type { Task } from "../tasks/taskTypes";
import type { Workspace } from "../tasks/workspaceTypes";
import "./friends.css";

const FRIENDS_POLL_MS = 60_000;
const CHAT_POLL_MS = 15_000;

export interface FriendsCloud extends FriendToolsCloud, ChatCloud {
  getSnapshot(): DesktopCloudState;
  subscribe(listener: () => void): () => void;
  store: { getSnapshot(): { data: Workspace } };
  friends(): Promise<Friendship[]>;
  assignments(): Promise<TaskAssignment[]>;
  shareTask(task: Task, friendId: string, mode: CollaborationMode): Promise<unknown>;
  respondAssignment(row: TaskAssignment, accept: boolean): Promise<unknown>;
  cancelAssignment(id: string): Promise<void>;
  completeAssignment(id: string, completed: boolean): Promise<unknown>;
  nudgeAssignment(id: string): Promise<void>;
  cloudRpc: SpaceProcedure;
  respondFriend(id: string, accept: boolean): Promise<void>;
  removeFriend(id: string): Promise<void>;
  blockedUsers(): Promise<BlockedUser[]>;
  unblockUser(id: string): Promise<void>;
  pollWhileActive(task: () => Promise<unknown>, intervalMs: number): () => void;
}

export interface FriendsViewProps {
  cloud: FriendsCloud;
  locale: string;
  onSignIn?(): void;
  /** Today's done and total tasks, for the spaces panel. */
  todayCounts: { done: number; total: number };
}

type Tab = "friends" | "spaces";

function initial(name: string | null | undefined, locale: string): string | null {
  const first = Array.from(name?.trim() ?? "")[0];
  return first ? first.toLocaleUpperCase(locale) : null;
}

export function FriendsView({ cloud, locale, onSignIn, todayCounts }: FriendsViewProps) {
  const text = friendsTexts(locale);
  const { zh } = text;
  const state = useSyncExternalStore(cloud.subscribe, cloud.getSnapshot, cloud.getSnapshot);
  const me = state.user?.id ?? "";
  const built = useRef({ user: me, owner: cloud.store.getSnapshot().data.owner });

  const [friendships, setFriendships] = useState<Friendship[]>([]);
  const [assignments, setAssignments] = useState<TaskAssignment[]>([]);
  const [shareOpen, setShareOpen] = useState(false);
  const [arrived, setArrived] = useState(false);
  const [chat, setChat] = useState<OpenChat | null>(null);
  const [chatOpenings, setChatOpenings] = useState(0);
  const [messages, setMessages] = useState<DirectMessage[]>([]);
  const [removal, setRemoval] = useState<Friendship | null>(null);
  const [tab, setTab] = useState<Tab>("friends");
  const [blockedOpen, setBlockedOpen] = useState(false);
  const [busy, setBusy] = useState(false);
  const [notice, setNotice] = useState("");
  const [actionError, setActionError] = useState<unknown>(null);
  const [pollError, setPollError] = useState<unknown>(null);
  const mounted = useRef(true);
  const openPeer = useRef<string | null>(null);
  openPeer.current = chat?.peer ?? null;

  const isCurrent = () =>
    mounted.current &&
    cloud.getSnapshot().user?.id === built.current.user &&
    cloud.store.getSnapshot().data.owner === built.current.owner;

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const run = useMemo(
    () =>
      createActionRunner({
        isCurrent,
        setBusy,
        setError: setActionError,
        setNotice,
      }),
    // One runner for the life of the page.
    [],
  );

  /** The lists read again; answers the page update that shows them. */
  const reload = async () => {
    const [rows, shares] = await Promise.all([cloud.friends(), cloud.assignments()]);
    return () => {
      setFriendships(rows);
      setAssignments(shares);
      setArrived(true);
    };
  };

  /** The newest page of the open chat; answers the update that merges it. */
  const loadNewest = (peer: string) => async () => {
    const page = await cloud.messages(peer);
    return () => {
      if (openPeer.current === peer) setMessages((shown) => mergeMessages(shown, page));
    };
  };

  useEffect(() => {
    if (!me) return;
    return cloud.pollWhileActive(async () => {
      try {
        const show = await reload();
        if (!isCurrent()) return;
        show();
        setPollError(null);
      } catch (failure) {
        if (isCurrent()) setPollError(failure);
      }
    }, FRIENDS_POLL_MS);
    // The poller belongs to the user the page was built for.
  }, [me]);

  const peer = chat?.peer;
  useEffect(() => {
    if (!me || !peer) return;
    const newest = loadNewest(peer);
    return cloud.pollWhileActive(async () => {
      try {
        const show = await newest();
        if (!isCurrent()) return;
        show();
        setPollError(null);
      } catch (failure) {
        if (isCurrent()) setPollError(failure);
      }
    }, CHAT_POLL_MS);
  }, [me, peer]);

  const header = (
    <header className="page-heading">
      <h1>{text.copy("friends")}</h1>
      {me && (
        <div className="page-heading-actions">
          <div className="segmented tw-segmented" role="tablist">
            {(["friends", "spaces"] as const).map((name) => (
              <button
                key={name}
                type="button"
                role="tab"
                aria-selected={tab === name}
                onClick={() => {
                  setTab(name);
                  setBlockedOpen(false);
                }}
              >
                {name === "friends"
                  ? text.copy("friends")
                  : text.keyed("spaces.title", zh`空間與情侶`, "Spaces & Couple")}
              </button>
            ))}
          </div>
          {tab === "friends" && (
            <>
              <button
                type="button"
                aria-expanded={blockedOpen}
                onClick={() => setBlockedOpen((open) => !open)}
              >
                <ShieldBan size={15} aria-hidden="true" />
                {text.english("friends.blockedTitle", "Blocked Users")}
              </button>
              {!blockedOpen && (
                <button type="button" disabled={busy} onClick={() => void run(reload)}>
                  <RefreshCw size={15} aria-hidden="true" />
                  {text.copy("refresh")}
                </button>
              )}
            </>
          )}
        </div>
      )}
    </header>
  );

  if (!me) {
    return (
      <section className="cloud-panel cloud-page workspace-friends">
        {header}
        <div className="cloud-signin-empty page-card">
          <div className="cloud-signin-mascot">
            <Mascot mood="happy" />
          </div>
          <p>{text.copy("friendsLogin")}</p>
          {onSignIn && (
            <button type="button" className="cloud-primary" onClick={onSignIn}>
              {text.copy("goSignIn")}
            </button>
          )}
        </div>
      </section>
    );
  }

  const status = (
    <>
      {notice && (
        <p className="cloud-feedback" role="status">
          {notice}
        </p>
      )}
      {(actionError ?? pollError) !== null && (
        <p className="cloud-error" role="alert">
          {cloudErrorText(locale, actionError ?? pollError)}
        </p>
      )}
    </>
  );

  if (tab === "spaces") {
    return (
      <section className="cloud-panel cloud-page workspace-friends">
        {header}
        <SpacesPanel
          userId={me}
          rpc={cloud.cloudRpc}
          locale={locale}
          todayDone={todayCounts.done}
          todayTotal={todayCounts.total}
        />
      </section>
    );
  }

  if (blockedOpen) {
    return (
      <section className="cloud-panel cloud-page workspace-friends">
        {header}
        <BlockedUsersList cloud={cloud} locale={locale} />
      </section>
    );
  }

  const pending = friendships.filter((row) => row.status === "pending");
  const incoming = pending.filter((row) => row.friend_id === me);
  const outgoing = pending.filter((row) => row.user_id === me);
  const accepted = friendships.filter((row) => row.status === "accepted");
  const nameOf = (row: Friendship) => profileName(row.profile, text);

  const openChat = (row: Friendship) => {
    setChat({ peer: otherParty(row, me), name: nameOf(row) });
    setChatOpenings((count) => count + 1);
    setMessages([]);
  };
  const afterReload = async (change: () => void) => {
    const show = await reload();
    return () => {
      change();
      show();
    };
  };
  const inspector = removal !== null || chat !== null || shareOpen;
  const ownTasks = (): Task[] => {
    const data = cloud.store.getSnapshot().data;
    return data.accounts[data.owner]?.tasks ?? [];
  };
  const onAssignment = (action: AssignmentAction, row: TaskAssignment) => {
    if (action === "nudge") {
      void run(async () => {
        await cloud.nudgeAssignment(row.id);
      }, text.copy("sent"));
      return;
    }
    void run(async () => {
      if (action === "accept" || action === "reject") {
        await cloud.respondAssignment(row, action === "accept");
      } else if (action === "retract") {
        await cloud.cancelAssignment(row.id);
      } else {
        await cloud.completeAssignment(row.id, true);
      }
      return reload();
    });
  };
  const share = (taskId: string, friendId: string, mode: CollaborationMode) =>
    void run(async () => {
      // The task may have gone since the form opened.
      const task = ownTasks().find((candidate) => candidate.id === taskId);
      if (!task) throw new DesktopCloudError("invalid");
      await cloud.shareTask(task, friendId, mode);
      return afterReload(() => setShareOpen(false));
    }, text.copy("sent"));

  return (
    <section className="cloud-panel cloud-page workspace-friends">
      {header}
      <div className={`friends-split-grid${inspector ? " has-inspector" : ""}`}>
        <div className="friends-main-column">
          <FriendTools cloud={cloud} text={text} busy={busy} run={run} reload={reload} />
          <div className="workspace-friends-sections">
            {incoming.length > 0 && (
              <section className="page-card workspace-friends-card">
                <h2 className="workspace-friends-heading">{text.copy("pending")}</h2>
                <ul className="cloud-friend-list">
                  {incoming.map((row) => (
                    <li key={row.id} className="cloud-friend-row">
                      <span className="workspace-friend-name">{nameOf(row)}</span>
                      <div className="cloud-actions">
                        <button
                          type="button"
                          className="cloud-primary"
                          disabled={busy}
                          onClick={() =>
                            void run(async () => {
                              await cloud.respondFriend(row.id, true);
                              return reload();
                            })
                          }
                        >
                          {text.copy("accept")}
                        </button>
                        <button
                          type="button"
                          disabled={busy}
                          onClick={() =>
                            void run(async () => {
                              await cloud.respondFriend(row.id, false);
                              return reload();
                            })
                          }
                        >
                          {text.copy("reject")}
                        </button>
                      </div>
                    </li>
                  ))}
                </ul>
              </section>
            )}
            {outgoing.length > 0 && (
              <section className="page-card workspace-friends-card">
                <h2 className="workspace-friends-heading">{text.copy("outgoing")}</h2>
                <ul className="cloud-friend-list">
                  {outgoing.map((row) => (
                    <li key={row.id} className="cloud-friend-row">
                      <span className="workspace-friend-name">{nameOf(row)}</span>
                      <button
                        type="button"
                        disabled={busy}
                        onClick={() =>
                          void run(async () => {
                            await cloud.removeFriend(row.id);
                            return reload();
                          })
                        }
                      >
                        {text.copy("cancel")}
                      </button>
                    </li>
                  ))}
                </ul>
              </section>
            )}
            <section className="page-card workspace-friends-card">
              <div className="workspace-friends-heading">
                <h2>{text.copy("accepted")}</h2>
                <span className="pill">{accepted.length.toLocaleString(locale)}</span>
              </div>
              {arrived && accepted.length === 0 ? (
                <div className="cloud-empty">
                  <Mascot mood="happy" />
                  <p>{text.copy("noFriends")}</p>
                </div>
              ) : (
                <ul className="cloud-friend-list">
                  {accepted.map((row) => {
                    const letter = initial(row.profile?.display_name, locale);
                    return (
                      <li key={row.id} className="cloud-friend-row">
                        <span className="workspace-friend-avatar" aria-hidden="true">
                          {letter ?? <User size={16} />}
                        </span>
                        <span className="workspace-friend-name">{nameOf(row)}</span>
                        <div className="cloud-actions">
                          <button type="button" onClick={() => openChat(row)}>
                            {text.copy("chat")}
                          </button>
                          <button
                            type="button"
                            className="cloud-danger"
                            onClick={() => setRemoval(row)}
                          >
                            {text.copy("removeFriend")}
                          </button>
                        </div>
                      </li>
                    );
                  })}
                </ul>
              )}
            </section>
            <SharedTasksCard
              assignments={assignments}
              userId={me}
              locale={locale}
              busy={busy}
              canShare={accepted.length > 0}
              onShare={() => setShareOpen(true)}
              onAction={onAssignment}
            />
          </div>
        </div>
        {inspector && (
          <aside className="friends-inspector-column">
            {removal && (
              <section className="cloud-review">
                <h2>{text.copy("confirmRemove")}</h2>
                <p>{nameOf(removal)}</p>
                <div className="cloud-actions">
                  <button type="button" onClick={() => setRemoval(null)}>
                    {text.copy("cancel")}
                  </button>
                  <button
                    type="button"
                    className="cloud-danger"
                    disabled={busy}
                    onClick={() =>
                      void run(async () => {
                        await cloud.removeFriend(removal.id);
                        return afterReload(() => setRemoval(null));
                      })
                    }
                  >
                    {text.copy("removeFriend")}
                  </button>
                </div>
              </section>
            )}
            {shareOpen && (
              <ShareTaskForm
                tasks={ownTasks()}
                friends={acceptedFriends(friendships, me, locale)}
                locale={locale}
                busy={busy}
                onCancel={() => setShareOpen(false)}
                onSubmit={share}
              />
            )}
            {chat && (
              <ChatPanel
                key={chatOpenings}
                cloud={cloud}
                chat={chat}
                me={me}
                messages={messages}
                text={text}
                busy={busy}
                run={run}
                loadNewest={loadNewest(chat.peer)}
                showOlder={(peer, page) => {
                  if (openPeer.current === peer) setMessages((shown) => mergeMessages(shown, page));
                }}
                onClose={() => setChat(null)}
                onBlocked={() => afterReload(() => setChat(null))}
              />
            )}
          </aside>
        )}
      </div>
      {status}
    </section>
  );
}
