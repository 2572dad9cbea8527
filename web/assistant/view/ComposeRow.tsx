// The compose form under the conversation: the draft, the attached photo, and the Photo,
// Voice, Make tasks and Send (or Stop) buttons.
import { useRef, type KeyboardEvent } from "react";
import { cloudText } from "../../cloud/cloudText";
import { translate } from "../../shell/localisation";
import { draftLimit, PHOTO_TYPES } from "./exchange";
import type { PendingMessage, PickedPhoto } from "./useChatComposer";

export interface ComposeRowProps {
  locale: string;
  draft: string;
  photo: PickedPhoto | null;
  pending: PendingMessage | null;
  busy: boolean;
  recording: boolean;
  allowed: boolean;
  onDraft(text: string): void;
  onSend(): void;
  onStop(): void;
  onOpenChooser(input: HTMLInputElement | null): void;
  onChoose(file: File | undefined): void;
  onRemovePhoto(): void;
  onVoice(): void;
  onMakeTasks(): void;
}

export function ComposeRow(props: ComposeRowProps) {
  const { locale, draft, photo, busy, recording, allowed } = props;
  const chooser = useRef<HTMLInputElement>(null);
  const idle = !busy && !recording && allowed;
  const hasInput = draft.trim() !== "" || photo !== null;

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    props.onSend();
  };

  return (
    <form
      className="cloud-compose"
      onSubmit={(event) => {
        event.preventDefault();
        props.onSend();
      }}
    >
      {photo && !props.pending && (
        <div className="cloud-photo-chip">
          {photo.preview && <img src={photo.preview} alt="" />}
          <span>{photo.file.name}</span>
          <button type="button" disabled={busy} onClick={props.onRemovePhoto}>
            {translate(locale, "chatInput.removeImage", cloudText(locale, "discard"))}
          </button>
        </div>
      )}
      <textarea
        aria-label={cloudText(locale, "message")}
        placeholder={cloudText(locale, "emptyChat")}
        value={draft}
        maxLength={draftLimit(photo !== null)}
        rows={3}
        disabled={recording}
        onChange={(event) => props.onDraft(event.target.value)}
        onKeyDown={onKeyDown}
      />
      <div className="cloud-actions">
        <input
          ref={chooser}
          type="file"
          accept={PHOTO_TYPES.join(",")}
          hidden
          onChange={(event) => {
            const file = event.target.files?.[0];
            event.target.value = "";
            props.onChoose(file);
          }}
        />
        <button type="button" disabled={!idle} onClick={() => props.onOpenChooser(chooser.current)}>
          {cloudText(locale, "photo")}
        </button>
        <button
          type="button"
          className={recording ? "cloud-recording" : undefined}
          aria-pressed={recording}
          disabled={busy || !allowed}
          onClick={props.onVoice}
        >
          {cloudText(locale, recording ? "stopVoice" : "voice")}
        </button>
        <button type="button" disabled={!idle || !hasInput} onClick={props.onMakeTasks}>
          {cloudText(locale, "extract")}
        </button>
        {busy ? (
          <button type="button" className="cloud-primary" onClick={props.onStop}>
            {cloudText(locale, "stop")}
          </button>
        ) : (
          <button type="submit" className="cloud-primary" disabled={!idle || !hasInput}>
            {cloudText(locale, "send")}
          </button>
        )}
      </div>
    </form>
  );
}
