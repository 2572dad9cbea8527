// The task editor's photos and voice memos: adds picked files and recordings as originals
// of this computer and as entries of the task, opens an entry, and removes an entry from
// the task (its original stays until the collector finds nothing refers to it).
import { Mic, Paperclip, Square, X } from "lucide-react";
import { useLayoutEffect, useMemo, useRef, useState, type ChangeEvent } from "react";
import { AUDIO_ACCEPT, PHOTO_ACCEPT, attachmentMimeType } from "../shell/bridge/attachmentRules";
import { buildTaskCopy } from "../tasks/copy/buildTaskCopy";
import type { Task, TaskAttachment } from "../tasks/taskTypes";
import "./attachments.css";
import {
  attachmentGeneration,
  deleteLocalAttachment,
  desktopAttachmentPath,
  readLocalAttachment,
  saveLocalAttachment,
} from "./localAttachmentStore";

export interface TaskAttachmentsSectionProps {
  /** The workspace owner whose originals these are. */
  owner: string;
  /** The task being edited, as the editor currently shows it. */
  task: Task;
  locale: string;
  /** Receives the task with an entry added or removed. */
  onChange(task: Task): void;
}

type Kind = TaskAttachment["kind"];

export const MAX_ATTACHMENTS_PER_KIND = 9;

// A picked file belongs to the picker's group only when its type does: a PDF chosen
// through the photo picker's "All files" is not a photo.
const KIND_PREFIX: Record<Kind, string> = { photo: "image/", voice: "audio/" };

interface Preview {
  url: string;
  image: boolean;
}

// Where an entry's original lives: the task named in its desktop path, else this task.
function originalTaskId(entry: TaskAttachment, owner: string, task: Task): string {
  const parts = entry.relativePath.split("/");
  if (parts.length === 4 && parts[0] === "desktop" && parts[1] === owner && parts[2] !== "") {
    return parts[2];
  }
  return task.id;
}

function stopTracks(stream: MediaStream | null | undefined) {
  for (const track of stream?.getTracks() ?? []) track.stop();
}

export function TaskAttachmentsSection({
  owner,
  task,
  locale,
  onChange,
}: TaskAttachmentsSectionProps) {
  const copy = useMemo(() => buildTaskCopy(locale), [locale]);
  const [busy, setBusy] = useState(false);
  const [recording, setRecording] = useState(false);
  const [message, setMessage] = useState("");
  const [preview, setPreview] = useState<Preview | null>(null);

  // What the section shows now, read after every wait.
  const shown = useRef({ mounted: false, owner, taskId: task.id });
  shown.current.owner = owner;
  shown.current.taskId = task.id;
  // The task as most recently changed here, so that every file of a batch is kept even
  // before the editor hands the change back.
  const latest = useRef({ fromProps: task, task });
  if (latest.current.fromProps !== task) latest.current = { fromProps: task, task };
  const onChangeRef = useRef(onChange);
  onChangeRef.current = onChange;

  const recorder = useRef<MediaRecorder | null>(null);
  const stream = useRef<MediaStream | null>(null);
  const attempt = useRef(0);
  const previewUrl = useRef<string | null>(null);

  const isShowing = (forOwner: string, taskId: string) =>
    shown.current.mounted && shown.current.owner === forOwner && shown.current.taskId === taskId;

  function showPreview(next: Preview | null) {
    if (previewUrl.current) URL.revokeObjectURL(previewUrl.current);
    previewUrl.current = next?.url ?? null;
    setPreview(next);
  }

  // A layout effect, so the section counts as shown before its controls can be used.
  useLayoutEffect(() => {
    shown.current.mounted = true;
    return () => {
      shown.current.mounted = false;
      // A recording cut short by closing the editor is dropped, not saved.
      const running = recorder.current;
      if (running) {
        running.ondataavailable = null;
        running.onstop = null;
        if (running.state !== "inactive") running.stop();
      }
      stopTracks(stream.current);
      if (previewUrl.current) URL.revokeObjectURL(previewUrl.current);
    };
  }, []);

  async function addOne(file: File, kind: Kind, forOwner: string, taskId: string) {
    const current = latest.current.task;
    const count = (current.attachments ?? []).filter((entry) => entry.kind === kind).length;
    const mimeType = attachmentMimeType(file.type, file.name);
    if (count >= MAX_ATTACHMENTS_PER_KIND || !mimeType.startsWith(KIND_PREFIX[kind])) {
      throw new Error("attachment-refused");
    }
    const generation = attachmentGeneration(forOwner);
    const id = crypto.randomUUID();
    const blob = file.type === mimeType ? file : new Blob([file], { type: mimeType });
    await saveLocalAttachment(forOwner, taskId, id, blob);
    if (!isShowing(forOwner, taskId) || attachmentGeneration(forOwner) !== generation) {
      await deleteLocalAttachment(forOwner, taskId, id).catch(() => {});
      return;
    }
    const entry: TaskAttachment = {
      id,
      kind,
      fileName: file.name,
      mimeType,
      byteSize: file.size,
      relativePath: desktopAttachmentPath(forOwner, taskId, id),
      createdAt: new Date().toISOString(),
    };
    const base = latest.current.task;
    const changed: Task = { ...base, attachments: [...(base.attachments ?? []), entry] };
    latest.current.task = changed;
    onChangeRef.current(changed);
  }

  async function addFiles(files: File[], kind: Kind, forOwner: string, taskId: string) {
    for (const file of files) {
      if (!isShowing(forOwner, taskId)) continue;
      setBusy(true);
      setMessage("");
      try {
        await addOne(file, kind, forOwner, taskId);
      } catch {
        if (isShowing(forOwner, taskId)) setMessage(copy.attachSaveError);
      }
    }
    if (shown.current.mounted) setBusy(false);
  }

  function pick(kind: Kind) {
    return (event: ChangeEvent<HTMLInputElement>) => {
      const files = Array.from(event.target.files ?? []);
      event.target.value = "";
      if (files.length > 0) void addFiles(files, kind, owner, task.id);
    };
  }

  async function toggleRecording() {
    if (recorder.current) {
      recorder.current.stop();
      return;
    }
    setMessage("");
    const thisAttempt = ++attempt.current;
    const forOwner = owner;
    const taskId = task.id;
    const generation = attachmentGeneration(forOwner);
    let microphone: MediaStream | undefined;
    try {
      microphone = await navigator.mediaDevices.getUserMedia({ audio: true, video: false });
      if (
        !isShowing(forOwner, taskId) ||
        thisAttempt !== attempt.current ||
        attachmentGeneration(forOwner) !== generation
      ) {
        stopTracks(microphone);
        return;
      }
      const media = new MediaRecorder(microphone);
      const chunks: Blob[] = [];
      media.ondataavailable = (event) => {
        if (event.data.size > 0) chunks.push(event.data);
      };
      media.onstop = () => {
        stopTracks(microphone);
        recorder.current = null;
        stream.current = null;
        if (shown.current.mounted) setRecording(false);
        if (!isShowing(forOwner, taskId) || attachmentGeneration(forOwner) !== generation) return;
        const memo = new File(chunks, `voice-${Date.now()}.webm`, { type: media.mimeType });
        void addFiles([memo], "voice", forOwner, taskId);
      };
      media.start();
      recorder.current = media;
      stream.current = microphone;
      setRecording(true);
    } catch {
      stopTracks(microphone);
      if (isShowing(forOwner, taskId)) setMessage(copy.attachMicError);
    }
  }

  async function open(entry: TaskAttachment) {
    const forOwner = owner;
    const taskId = task.id;
    setBusy(true);
    setMessage("");
    try {
      const original = await readLocalAttachment(
        forOwner,
        originalTaskId(entry, forOwner, task),
        entry.id,
      );
      if (isShowing(forOwner, taskId)) {
        showPreview({
          url: URL.createObjectURL(original),
          image: original.type.startsWith("image/"),
        });
      }
    } catch {
      if (isShowing(forOwner, taskId)) setMessage(copy.attachMissing);
    } finally {
      if (shown.current.mounted) setBusy(false);
    }
  }

  function remove(entry: TaskAttachment) {
    const base = latest.current.task;
    const changed: Task = {
      ...base,
      attachments: (base.attachments ?? []).filter((item) => item.id !== entry.id),
    };
    latest.current.task = changed;
    onChange(changed);
  }

  const entries = task.attachments ?? [];
  return (
    <section className="workspace-attachments" aria-label={copy.attachTitle}>
      <h3>
        <Paperclip aria-hidden="true" size={16} /> {copy.attachTitle}
      </h3>
      <div className="workspace-attachment-actions">
        <label className="workspace-file-button" aria-disabled={busy || recording}>
          <input
            type="file"
            accept={PHOTO_ACCEPT}
            multiple
            disabled={busy || recording}
            onChange={pick("photo")}
          />
          {copy.attachPhoto}
        </label>
        <label className="workspace-file-button" aria-disabled={busy || recording}>
          <input
            type="file"
            accept={AUDIO_ACCEPT}
            multiple
            disabled={busy || recording}
            onChange={pick("voice")}
          />
          {copy.attachAudio}
        </label>
        <button type="button" disabled={busy} onClick={() => void toggleRecording()}>
          {recording ? (
            <Square aria-hidden="true" size={14} />
          ) : (
            <Mic aria-hidden="true" size={14} />
          )}
          {recording ? copy.attachStop : copy.attachRecord}
        </button>
      </div>
      {entries.length > 0 && (
        <ul>
          {entries.map((entry) => (
            <li key={entry.id} className="workspace-attachment">
              <button type="button" disabled={busy} onClick={() => void open(entry)}>
                {entry.fileName}
              </button>
              <button
                type="button"
                aria-label={copy.attachRemove.replace("{name}", entry.fileName)}
                onClick={() => remove(entry)}
              >
                <X aria-hidden="true" size={14} />
              </button>
            </li>
          ))}
        </ul>
      )}
      {preview && (
        <div className="workspace-attachment-preview">
          {preview.image ? (
            <img src={preview.url} alt={copy.attachPhotoAlt} />
          ) : (
            <audio src={preview.url} controls />
          )}
          <button type="button" onClick={() => showPreview(null)}>
            {copy.attachClosePreview}
          </button>
        </div>
      )}
      {recording && <p role="status">{copy.attachRecording}</p>}
      {message && <p role="alert">{message}</p>}
    </section>
  );
}
