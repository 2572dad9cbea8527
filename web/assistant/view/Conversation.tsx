// The conversation of the current chat: its stored messages, the message waiting for its
// reply with the typing row, or the empty state.
import { memo, useEffect, useRef } from "react";
import { cloudText } from "../../cloud/cloudText";
import { Mascot } from "../../shell/mascot/Mascot";
import type { ChatMessage } from "../../tasks/chatTypes";
import { messageThumbnail } from "../replies/thumbnails";
import { assistantMessageText, photoPlaceholder, userMessageText } from "./messageText";
import { TypingIndicator } from "./TypingIndicator";
import type { PendingMessage } from "./useChatComposer";

export interface ConversationProps {
  chatId: string;
  messages: readonly ChatMessage[];
  pending: PendingMessage | null;
  busy: boolean;
  locale: string;
}

const MessageRows = memo(function MessageRows({
  messages,
  locale,
}: {
  messages: readonly ChatMessage[];
  locale: string;
}) {
  return messages.map((message) =>
    message.role === "user" ? (
      <div key={message.id} className="cloud-message is-user">
        <div className="cloud-bubble">
          {messageThumbnail(message) && (
            <img className="cloud-message-image" src={messageThumbnail(message)} alt="" />
          )}
          {userMessageText(message, locale) && <p>{userMessageText(message, locale)}</p>}
        </div>
      </div>
    ) : (
      <div key={message.id} className="cloud-message is-assistant">
        <span className="cloud-avatar" aria-hidden="true">
          <Mascot mood="idle" />
        </span>
        <div className="cloud-bubble">
          <p>{assistantMessageText(message, locale)}</p>
        </div>
      </div>
    ),
  );
});

export function Conversation({ chatId, messages, pending, busy, locale }: ConversationProps) {
  const end = useRef<HTMLDivElement>(null);
  const waiting = pending?.chatId === chatId ? pending : null;
  useEffect(() => {
    end.current?.scrollIntoView?.({ block: "end" });
  }, [messages.length, busy, chatId]);

  return (
    <div className="cloud-conversation" role="log" aria-live="polite">
      {messages.length === 0 && !waiting ? (
        <div className="cloud-empty">
          <Mascot mood="happy" />
          <p>{cloudText(locale, "emptyChat")}</p>
        </div>
      ) : (
        <MessageRows messages={messages} locale={locale} />
      )}
      {waiting && (
        <div className="cloud-message is-user">
          <div className="cloud-bubble">
            {waiting.preview && (
              <img className="cloud-message-image" src={waiting.preview} alt="" />
            )}
            {(waiting.text || !waiting.preview) && (
              <p>{waiting.text || photoPlaceholder(locale)}</p>
            )}
          </div>
        </div>
      )}
      {waiting && busy && <TypingIndicator locale={locale} />}
      <div ref={end} />
    </div>
  );
}
