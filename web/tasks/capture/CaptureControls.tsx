// The capture controls of a new task's editor: the voice and photo buttons beside the
// title, and under it the text button with the status, note and error lines.
import { Camera, Mic, Sparkles, Square } from "lucide-react";
import { useRef } from "react";
import type { TaskCopy } from "../copy/buildTaskCopy";
import { textCaptureAction, textCaptureConsent } from "./captureTexts";
import type { TaskCapture } from "./taskCapture";
import type { CaptureSession } from "./useCaptureSession";
import "./capture.css";

const PHOTO_TYPES = "image/jpeg,image/png,image/webp";

export function CaptureButtons(props: { session: CaptureSession; copy: TaskCopy }) {
  const { session, copy } = props;
  const input = useRef<HTMLInputElement>(null);
  const recording = session.state === "recording";
  const voiceLabel = recording ? copy.stopRecording : copy.voiceInput;
  return (
    <div className="tw-capture-buttons">
      <button
        type="button"
        className={recording ? "tw-icon-button is-recording" : "tw-icon-button"}
        title={voiceLabel}
        aria-label={voiceLabel}
        disabled={session.state === "starting" || session.state === "working"}
        onClick={session.voice}
      >
        {recording ? <Square size={16} aria-hidden="true" /> : <Mic size={16} aria-hidden="true" />}
      </button>
      <button
        type="button"
        className="tw-icon-button"
        title={copy.photoInput}
        aria-label={copy.photoInput}
        disabled={session.busy}
        onClick={() => {
          if (session.available()) input.current?.click();
        }}
      >
        <Camera size={16} aria-hidden="true" />
      </button>
      <input
        ref={input}
        type="file"
        accept={PHOTO_TYPES}
        hidden
        tabIndex={-1}
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = "";
          if (file) session.capturePhoto(file);
        }}
      />
    </div>
  );
}

export interface CaptureLinesProps {
  session: CaptureSession;
  capture: TaskCapture;
  copy: TaskCopy;
  locale: string;
  title: string;
  /** Whether "Open settings" may leave the editor: the form is clean or kept as a draft. */
  canLeave: boolean;
  /** Keeps the form as a draft before the settings page opens. */
  beforeOpenSettings(): void;
}

export function CaptureLines(props: CaptureLinesProps) {
  const { session, capture, copy, locale, title } = props;
  const message = session.message;
  const offersSettings =
    message !== null &&
    capture.openSettings !== undefined &&
    props.canLeave &&
    message.text === capture.unavailable();
  const speechPage = message?.settings;
  return (
    <div className="tw-capture">
      <button
        type="button"
        className="tw-text-button tw-capture-text"
        title={textCaptureConsent(locale)}
        disabled={session.busy || title.trim() === ""}
        onClick={session.captureText}
      >
        <Sparkles size={14} aria-hidden="true" />
        {textCaptureAction(locale)}
      </button>
      {session.busy && (
        <div className="tw-capture-status" role="status">
          <span
            className={session.state === "working" ? "tw-capture-dot is-working" : "tw-capture-dot"}
            aria-hidden="true"
          />
          <span>{session.state === "working" ? copy.analyzing : copy.listening}</span>
          <button type="button" className="tw-text-button" onClick={session.cancel}>
            {copy.cancel}
          </button>
        </div>
      )}
      {!session.busy && session.note && (
        <p className="tw-capture-note" role="status">
          <Sparkles size={14} aria-hidden="true" />
          {copy.aiFilled}
        </p>
      )}
      {message && (
        <div className="tw-capture-error" role="alert">
          <span>{message.text}</span>
          {offersSettings && (
            <button
              type="button"
              className="tw-text-button"
              onClick={() => {
                props.beforeOpenSettings();
                capture.openSettings?.();
              }}
            >
              {copy.openSettings}
            </button>
          )}
          {speechPage && capture.openSpeechSettings && (
            <button
              type="button"
              className="tw-text-button"
              onClick={() => capture.openSpeechSettings?.(speechPage)}
            >
              {speechPage === "privacy" ? copy.openSpeechPrivacy : copy.openLanguageSettings}
            </button>
          )}
        </div>
      )}
    </div>
  );
}
