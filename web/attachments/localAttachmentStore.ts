// The originals of task attachments on this computer: the native attachment files inside
// the desktop shell, the bridge's IndexedDB store in the browser preview. Every operation
// goes through the desktop bridge; what this module adds is the coordination of one
// owner's saves with a purge of that owner (pending saves, a generation number and a
// busy mark), so that a save begun for an account never lands after its files were cleared.
import {
  purgeAttachmentOwner,
  readAttachment,
  removeAttachment,
  saveAttachment,
  type AttachmentBytes,
  type AttachmentDescriptor,
} from "../shell/bridge/attachments";
import { MAX_ATTACHMENT_BYTES } from "../shell/bridge/attachmentRules";
import type { Task, TaskAttachment } from "../tasks/taskTypes";
import { forgetCloudConfirmations } from "./cloudConfirmationCache";

/** The bridge functions the store runs on; tests hand in their own. */
export interface AttachmentBridge {
  saveAttachment(
    ownerId: string,
    taskId: string,
    id: string,
    mimeType: string,
    bytes: Uint8Array,
  ): Promise<AttachmentDescriptor>;
  readAttachment(ownerId: string, taskId: string, id: string): Promise<AttachmentBytes>;
  removeAttachment(ownerId: string, taskId: string, id: string): Promise<void>;
  purgeAttachmentOwner(ownerId: string): Promise<void>;
}

export interface LocalAttachmentStore {
  saveLocalAttachment(owner: string, taskId: string, id: string, blob: Blob): Promise<void>;
  readLocalAttachment(owner: string, taskId: string, id: string): Promise<Blob>;
  deleteLocalAttachment(owner: string, taskId: string, id: string): Promise<void>;
  purgeLocalAttachmentOwner(owner: string): Promise<void>;
  cloneTaskAttachments(owner: string, source: Task, target: Task): Promise<Task>;
  attachmentGeneration(owner: string): number;
  isAttachmentOwnerBusy(owner: string): boolean;
}

/** `desktop/<owner>/<task id>/<attachment id>`: where an attachment made here lives. */
export function desktopAttachmentPath(owner: string, taskId: string, id: string): string {
  return `desktop/${owner}/${taskId}/${id}`;
}

async function blobBytes(blob: Blob): Promise<Uint8Array> {
  if (typeof blob.arrayBuffer === "function") return new Uint8Array(await blob.arrayBuffer());
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(new Uint8Array(reader.result as ArrayBuffer));
    reader.onerror = () => reject(reader.error ?? new Error("Attachment could not be read."));
    reader.readAsArrayBuffer(blob);
  });
}

export function createLocalAttachmentStore(bridge: AttachmentBridge): LocalAttachmentStore {
  const pendingSaves = new Map<string, Set<Promise<unknown>>>();
  const generations = new Map<string, number>();
  const purging = new Set<string>();

  const attachmentGeneration = (owner: string) => generations.get(owner) ?? 0;
  const isAttachmentOwnerBusy = (owner: string) => purging.has(owner);

  async function saveLocalAttachment(owner: string, taskId: string, id: string, blob: Blob) {
    if (blob.size > MAX_ATTACHMENT_BYTES) throw new Error("attachment-too-large");
    if (purging.has(owner)) throw new Error("attachment-owner-cleared");
    const generation = attachmentGeneration(owner);
    const unit = (async () => {
      const bytes = await blobBytes(blob);
      if (purging.has(owner) || attachmentGeneration(owner) !== generation) {
        throw new Error("attachment-owner-cleared");
      }
      await bridge.saveAttachment(owner, taskId, id, blob.type, bytes);
    })();
    let saves = pendingSaves.get(owner);
    if (!saves) pendingSaves.set(owner, (saves = new Set()));
    saves.add(unit);
    try {
      await unit;
    } finally {
      saves.delete(unit);
      if (saves.size === 0 && pendingSaves.get(owner) === saves) pendingSaves.delete(owner);
    }
  }

  async function readLocalAttachment(owner: string, taskId: string, id: string) {
    const stored = await bridge.readAttachment(owner, taskId, id);
    return new Blob([stored.bytes as Uint8Array<ArrayBuffer>], { type: stored.mimeType });
  }

  function deleteLocalAttachment(owner: string, taskId: string, id: string) {
    return bridge.removeAttachment(owner, taskId, id);
  }

  async function purgeLocalAttachmentOwner(owner: string) {
    if (purging.has(owner)) throw new Error("attachment-purge-in-progress");
    purging.add(owner);
    generations.set(owner, attachmentGeneration(owner) + 1);
    try {
      forgetCloudConfirmations(owner);
      // No save of the owner can begin now; wait for those already under way.
      for (let saves = pendingSaves.get(owner); saves; saves = pendingSaves.get(owner)) {
        await Promise.allSettled([...saves]);
      }
      await bridge.purgeAttachmentOwner(owner);
    } finally {
      purging.delete(owner);
    }
  }

  async function cloneTaskAttachments(owner: string, source: Task, target: Task): Promise<Task> {
    const generation = attachmentGeneration(owner);
    const copied = new Set<string>();
    const sourcePrefix = `desktop/${owner}/${source.id}/`;
    const checkGeneration = () => {
      if (attachmentGeneration(owner) !== generation) throw new Error("attachment-owner-cleared");
    };

    async function moveEntries<T extends { attachments?: TaskAttachment[] }>(task: T): Promise<T> {
      if (!Array.isArray(task.attachments)) return task;
      const attachments: TaskAttachment[] = [];
      for (const entry of task.attachments) {
        if (
          typeof entry.relativePath !== "string" ||
          !entry.relativePath.startsWith(sourcePrefix)
        ) {
          attachments.push(entry);
          continue;
        }
        if (!copied.has(entry.id)) {
          const original = await readLocalAttachment(owner, source.id, entry.id);
          checkGeneration();
          await saveLocalAttachment(owner, target.id, entry.id, original);
          copied.add(entry.id);
        }
        attachments.push({
          ...entry,
          relativePath: desktopAttachmentPath(owner, target.id, entry.id),
        });
      }
      return { ...task, attachments };
    }

    let result = await moveEntries(target);
    const state = target.recurrenceState;
    if (state) {
      const exceptions: typeof state.exceptions = {};
      for (const [day, exception] of Object.entries(state.exceptions ?? {})) {
        exceptions[day] = exception.task
          ? { ...exception, task: await moveEntries(exception.task) }
          : exception;
      }
      const revisions: typeof state.revisions = [];
      for (const revision of state.revisions ?? []) {
        revisions.push({ ...revision, task: await moveEntries(revision.task) });
      }
      result = { ...result, recurrenceState: { ...state, exceptions, revisions } };
    }
    checkGeneration();
    return result;
  }

  return {
    saveLocalAttachment,
    readLocalAttachment,
    deleteLocalAttachment,
    purgeLocalAttachmentOwner,
    cloneTaskAttachments,
    attachmentGeneration,
    isAttachmentOwnerBusy,
  };
}

// The page's one store, on the desktop bridge.
export const localAttachmentStore = createLocalAttachmentStore({
  saveAttachment,
  readAttachment,
  removeAttachment,
  purgeAttachmentOwner,
});

export const {
  saveLocalAttachment,
  readLocalAttachment,
  deleteLocalAttachment,
  purgeLocalAttachmentOwner,
  cloneTaskAttachments,
  attachmentGeneration,
  isAttachmentOwnerBusy,
} = localAttachmentStore;

/** Hands the blob to the browser's download under that name. */
export function downloadBlob(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 30_000);
}
