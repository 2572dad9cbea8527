// The open chat in the page's inspector: earlier pages on request, one bubble per message,
// the compose form with its picture button, and the report and block actions under it.
import { useEffect, useRef, useState } from "react";
import { ImagePlus, Send } from "lucide-react";
import { REPORT_REASONS, type ReportReason } from "../cloud/social/blocks";
import {
  IMAGE_TYPES,
  isChatObjectPath,
  MESSAGE_MAX,
  type DirectMessage,
} from "../cloud/social/chat";
import { DETAILS_MAX } from "../cloud/social/blocks";
import type { RunAction } from "./actionRunner";
import { chatImageSource, type LinkEndpoints } from "./chatImageLink";
import type { FriendsTexts } from "./friendsTexts";

export interface ChatCloud extends LinkEndpoints {
  messages(peer: string, before?: string): Promise<DirectMessage[]>;
  sendMessage(peer: string, text: string): Promise<void>;
  sendImage(peer: string, file: File): Promise<void>;
  chatImageUrl(path: string): Promise<string>;
  reportUser(peer: string, reason: string, details?: string | null): Promise<void>;
  blockUser(peer: string): Promise<void>;
}

export interface OpenChat {
  peer: string;
  name: string;
}

// A picture message shows its picture when a link to it may be loaded, else its file name. A
// message that keeps its object's path gets a freshly signed link; older ones carry a link.
function ChatImage({ message, cloud }: { message: DirectMessage; cloud: ChatCloud }) {
  const path = message.metadata.objectPath;
  const [link, setLink] = useState<string | null | undefined>(() =>
    isChatObjectPath(path) ? undefined : chatImageSource(message.metadata.attachmentUrl, cloud),
  );
  useEffect(() => {
    if (!isChatObjectPath(path)) return;
    let alive = true;
    cloud.chatImageUrl(path).then(
      (signed) => alive && setLink(chatImageSource(signed, cloud)),
      () => alive && setLink(chatImageSource(message.metadata.attachmentUrl, cloud)),
    );
    return () => {
      alive = false;
    };
  }, [cloud, path, message.metadata.attachmentUrl]);
  if (link === undefined) return <span className="cloud-muted">{message.content}</span>;
  if (link === null) return <>{message.content}</>;
  return <img className="cloud-chat-image" src={link} alt={message.content} />;
}

export function ChatPanel(props: {
  cloud: ChatCloud;
  chat: OpenChat;
  me: string;
  messages: DirectMessage[];
  text: FriendsTexts;
  busy: boolean;
  run: RunAction;
  /** The newest page merged into the shown messages. */
  loadNewest(): Promise<() => void>;
  /** Merges an older page while the same chat is still open. */
  showOlder(peer: string, page: DirectMessage[]): void;
  onClose(): void;
  onBlocked(): Promise<() => void>;
}) {
  const { cloud, chat, text, busy, run, messages } = props;
  const { zh } = text;
  const [compose, setCompose] = useState("");
  const [reportOpen, setReportOpen] = useState(false);
  const [reason, setReason] = useState<ReportReason>("other");
  const [note, setNote] = useState("");
  const fileInput = useRef<HTMLInputElement>(null);
  const conversation = useRef<HTMLDivElement>(null);
  const lastId = messages.at(-1)?.id;

  useEffect(() => {
    const box = conversation.current;
    if (box) box.scrollTop = box.scrollHeight;
  }, [lastId]);

  const send = () =>
    run(async () => {
      await cloud.sendMessage(chat.peer, compose);
      const show = await props.loadNewest();
      return () => {
        setCompose("");
        show();
      };
    });
  const sendPicture = (file: File) =>
    run(async () => {
      await cloud.sendImage(chat.peer, file);
      return props.loadNewest();
    });
  const older = () =>
    run(async () => {
      const page = await cloud.messages(chat.peer, messages[0].created_at);
      return () => props.showOlder(chat.peer, page);
    });
  const report = () =>
    run(async () => {
      await cloud.reportUser(chat.peer, reason, note);
      return () => setReportOpen(false);
    }, text.copy("sent"));
  const block = () => {
    if (busy) return;
    const body = text.keyed(
      "chat.blockConfirmBody",
      zh`封鎖後，你們將無法傳送訊息、互加好友或分享任務。你可在好友頁的封鎖名單解除封鎖。`,
      "You will not be able to message, add each other as friends, or share tasks. You can unblock this person from the blocked list in Friends.",
    );
    if (!window.confirm(body)) return;
    void run(async () => {
      await cloud.blockUser(chat.peer);
      return props.onBlocked();
    });
  };

  const title = `${chat.name} · ${text.copy("chat")}`;
  return (
    <>
      <section className="cloud-review workspace-friends-chat" aria-label={title}>
        <div className="workspace-friends-heading">
          <h2>{title}</h2>
          <button type="button" onClick={props.onClose}>
            {text.copy("cancel")}
          </button>
        </div>
        <button
          type="button"
          className="workspace-friends-older"
          disabled={busy || messages.length === 0}
          onClick={() => void older()}
        >
          {text.copy("older")}
        </button>
        <div
          ref={conversation}
          className="cloud-conversation"
          role="log"
          aria-live="polite"
          aria-label={title}
        >
          {messages.map((message) => (
            <div
              key={message.id}
              className={`cloud-bubble ${message.sender_id === props.me ? "is-user" : "is-assistant"}`}
            >
              {message.content_type === "image" ? (
                <ChatImage message={message} cloud={cloud} />
              ) : (
                message.content
              )}
            </div>
          ))}
        </div>
        <form
          className="cloud-compose"
          onSubmit={(event) => {
            event.preventDefault();
            void send();
          }}
        >
          <label htmlFor="friends-message">{text.copy("message")}</label>
          <textarea
            id="friends-message"
            rows={3}
            maxLength={MESSAGE_MAX}
            value={compose}
            onChange={(event) => setCompose(event.target.value)}
          />
          <input
            ref={fileInput}
            type="file"
            hidden
            accept={IMAGE_TYPES.join(",")}
            onChange={(event) => {
              const file = event.target.files?.[0];
              event.target.value = "";
              if (file) void sendPicture(file);
            }}
          />
          <div className="cloud-actions">
            <button type="button" disabled={busy} onClick={() => fileInput.current?.click()}>
              <ImagePlus size={15} aria-hidden="true" />
              {text.copy("sendPicture")}
            </button>
            <button type="submit" className="cloud-primary" disabled={busy || !compose.trim()}>
              <Send size={15} aria-hidden="true" />
              {text.copy("send")}
            </button>
          </div>
        </form>
        <div className="cloud-actions">
          <button type="button" onClick={() => setReportOpen(true)}>
            {text.keyed("chat.reportUser", zh`檢舉使用者`, "Report user")}
          </button>
          <button type="button" className="cloud-danger" disabled={busy} onClick={block}>
            {text.keyed("chat.blockUser", zh`封鎖使用者`, "Block user")}
          </button>
        </div>
      </section>
      {reportOpen && (
        <form
          className="cloud-review cloud-form"
          onSubmit={(event) => {
            event.preventDefault();
            void report();
          }}
        >
          <label htmlFor="friends-report-reason">
            {text.keyed("friends.reportWhatHappened", zh`發生了什麼事？`, "What happened?")}
          </label>
          <select
            id="friends-report-reason"
            value={reason}
            onChange={(event) => setReason(event.target.value as ReportReason)}
          >
            {REPORT_REASONS.map((item) => (
              <option key={item.code} value={item.code}>
                {text.english(item.key, item.english)}
              </option>
            ))}
          </select>
          <label htmlFor="friends-report-note">{text.copy("note")}</label>
          <textarea
            id="friends-report-note"
            rows={3}
            maxLength={DETAILS_MAX}
            value={note}
            onChange={(event) => setNote(event.target.value)}
          />
          <div className="cloud-actions">
            <button type="submit" className="cloud-primary" disabled={busy}>
              {text.copy("send")}
            </button>
          </div>
        </form>
      )}
    </>
  );
}
