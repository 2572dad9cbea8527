// What a new task's editor needs from the services that turn speech, photos and text into
// proposed tasks. The application frame builds it; the editor shows capture only with one.
import type { Task } from "../taskTypes";

/** A running voice recording. */
export interface CaptureRecorder {
  /** Stops and answers the transcript; rejects with a SpeechError when nothing was heard. */
  finish(signal: AbortSignal): Promise<string>;
  /** Stops and discards the recording. */
  cancel(): void;
}

export interface TaskCapture {
  /** Empty when capture may be used, else why not. */
  unavailable(): string;
  /** The text shown for a failed request. */
  errorText(error: unknown): string;
  /** Starts a recording; null when the start was cancelled or is no longer current. */
  listen(isCurrent: () => boolean): Promise<CaptureRecorder | null>;
  extractText(text: string, signal: AbortSignal): Promise<Task[]>;
  extractPhoto(image: File, signal: AbortSignal): Promise<Task[]>;
  /** Shows the frame's settings page. */
  openSettings?(): void;
  /** Opens the system's speech settings. */
  openSpeechSettings?(page: "privacy" | "language"): void;
}
