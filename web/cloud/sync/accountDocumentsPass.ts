// The account documents pass of a sync run: lists the backend's documents, loads what changed,
// and settles every document once against the journal: a local change goes up on the revision
// it was made on, a conflict merges by the collection's rule or lets the backend win, and an
// edit the user makes meanwhile is never overwritten but rebased for the next pass.
import type { Chat } from "../../tasks/chatTypes";
import type { WorkspaceStore } from "../../tasks/store/workspaceStore";
import type { Account, Workspace } from "../../tasks/workspaceTypes";
import { mergeWishlists, normalizeWishlist } from "../../trackers/wishes/wishlist";
import { BackupConflictError, BackupStorageError, UnreadableDocumentError } from "../backupErrors";
import { readBackupJournal, type BackupJournal, type DirtyEntry } from "../backupJournal";
import {
  ASSISTANT_KEYS,
  SYNCED_COLLECTIONS,
  applyRemoteDocument,
  documentKey,
  isPeriodDocument,
  isValidDocument,
  splitDocumentKey,
} from "../documents/accountDocuments";
import {
  mergeAssistantProfiles,
  mergeAssistantThreads,
  normalizeAssistantProfile,
  normalizeAssistantThread,
} from "../documents/assistantDocuments";
import { repairChat } from "../documents/conversationDocuments";
import { documentsEqual, isPlainObject, jsonEqual, safeCopy } from "../documents/documentEquality";
import { isEmptyPeriodDocument, mergePeriodDocument } from "../documents/mergePeriod";
import { mergeThreeWay } from "../documents/mergeThreeWay";
import { validateParcelHistoryDocument } from "../documents/parcelHistoryDocuments";
import {
  LEGACY_PREFERENCE_KEYS,
  PASS_THROUGH_PREFERENCE_KEYS,
  VALIDATED_PREFERENCE_KEYS,
} from "../documents/preferenceDocuments";
import {
  draftDocumentChangesNothing,
  isKnownDraftKey,
  isPhoneDeletedSlot,
} from "../drafts/draftDocuments";
import {
  compareCodePoints,
  listAllVersions,
  loadPayloads,
  writeDocument,
  type AccountDocumentValue,
  type DocumentVersion,
  type DocumentsCache,
  type Request,
} from "./documentRequests";
import { cachedLocalDocuments, isChatUnderRepair, startBackupJournal } from "./localChanges";

const WRITE_ATTEMPTS = 3;

export interface AccountDocumentsPassOptions {
  store: Pick<WorkspaceStore, "getSnapshot" | "flush">;
  userId: string;
  request: Request;
  ensure: () => void;
  updateRemote: (change: (workspace: Workspace) => Workspace) => void;
  cache?: DocumentsCache;
  full?: boolean;
  clock?: () => number;
  now?: () => number;
}

const isDraftCollection = (collection: string) =>
  collection === "drafts" || collection === "desktop";
const rebasedByMerge = (collection: string) =>
  collection === "parcel-history" || isDraftCollection(collection);

function withJournal(workspace: Workspace, journal: BackupJournal): Workspace {
  const account = workspace.accounts[workspace.owner];
  return {
    ...workspace,
    accounts: { ...workspace.accounts, [workspace.owner]: { ...account, accountBackup: journal } },
  };
}

const chatSummary = (value: unknown) =>
  isPlainObject(value) ? [value.title, value.updatedAt, value.messages] : null;

/** Both assistant documents normalised and merged, or undefined when either does not read. */
function mergeAssistant(key: string, local: unknown, remote: unknown): unknown {
  if (key === "v3:persona_and_memory") {
    const [a, b] = [normalizeAssistantProfile(local), normalizeAssistantProfile(remote)];
    return a && b ? mergeAssistantProfiles(a, b) : undefined;
  }
  const [a, b] = [normalizeAssistantThread(local), normalizeAssistantThread(remote)];
  return a && b ? mergeAssistantThreads(a, b) : undefined;
}

/** Whether the local copy already says what a document says (the journal aside). */
function localMatches(
  workspace: Workspace,
  collection: string,
  key: string,
  local: unknown,
  value: unknown,
): boolean {
  if (collection === "dorvo")
    return value === null ? local === undefined : jsonEqual(chatSummary(local), chatSummary(value));
  if (isDraftCollection(collection)) {
    try {
      const account = workspace.accounts[workspace.owner];
      return draftDocumentChangesNothing(account, workspace.owner, collection, key, value);
    } catch {
      return false;
    }
  }
  return documentsEqual(collection, key, local ?? null, value);
}

/** Documents that the workspace holds in full, so that a missing local copy means deleted. */
function isDerivedLocally(collection: string, key: string): boolean {
  if (collection === "assistant") return false;
  if (collection !== "preferences") return true;
  return (
    VALIDATED_PREFERENCE_KEYS.has(key) ||
    (PASS_THROUGH_PREFERENCE_KEYS as readonly string[]).includes(key)
  );
}

export async function runAccountDocumentsPass(
  options: AccountDocumentsPassOptions,
): Promise<{ skipped: number }> {
  const { store, userId, request, ensure, updateRemote } = options;
  const cache = options.cache ?? {};
  const clock = options.clock ?? (() => performance.now());
  const now = options.now ?? Date.now;
  const workspace = () => store.getSnapshot().data;
  const account = (from: Workspace = workspace()): Account => from.accounts[from.owner];
  const journal = (from: Workspace = workspace()) => {
    const read = readBackupJournal(account(from)?.accountBackup);
    if (!read) throw new BackupStorageError("Invalid desktop backup journal");
    return read;
  };
  const commit = async (change: (workspace: Workspace) => Workspace, failure: string) => {
    updateRemote(change);
    if (!(await store.flush())) throw new BackupStorageError(failure);
    ensure();
  };
  /** One store update of the journal (and, when the change answers one, of the workspace). */
  const changeJournal = (
    change: (journal: BackupJournal, workspace: Workspace) => Workspace | void,
    failure: string,
  ) =>
    commit((current) => {
      const next = journal(current);
      return withJournal(change(next, current) ?? current, next);
    }, failure);

  // 1-3: the journal and its one-time imports.
  ensure();
  if (!readBackupJournal(account()?.accountBackup)) {
    const started = startBackupJournal(workspace(), account()?.backupExisting === true);
    await commit((current) => withJournal(current, started), "Backup journal could not be saved");
  }
  const imports = [
    [
      "parcelHistoryImported",
      (c: string) => c === "parcel-history",
      "Parcel backup migration could not be saved",
    ],
    [
      "draftsImported",
      (c: string, k: string) => c === "drafts" || (c === "desktop" && k.startsWith("task-draft:")),
      "Draft backup migration could not be saved",
    ],
  ] as const;
  for (const [flag, wanted, failure] of imports) {
    if (journal()[flag]) continue;
    await changeJournal((next, current) => {
      for (const [key, value] of cachedLocalDocuments(current)) {
        const [collection, recordKey] = splitDocumentKey(key);
        const known = key in next.baseline || key in next.dirty || key in next.initial;
        if (!known && wanted(collection, recordKey)) next.initial[key] = value;
      }
      next[flag] = true;
    }, failure);
  }

  // A change the store hook could not record still counts as the user's: it is recorded now,
  // so the remote value never replaces it.
  await recordUnrecordedChanges();

  // 4: the pass-start snapshot, the listing and the payloads.
  const startDocuments = cachedLocalDocuments(workspace());
  const startJournal = journal();
  const startDirty = startJournal.dirty;
  const startBaseline = startJournal.baseline;
  const versions = await listAllVersions(
    request,
    userId,
    ensure,
    cache,
    options.full === true,
    clock,
  );
  const grouped = new Map<string, DocumentVersion[]>();
  for (const { collection, ...version } of versions.values()) {
    grouped.set(collection, [...(grouped.get(collection) ?? []), version]);
  }
  const skipped = new Set<string>();
  const unreadable = (cache.unreadable ??= new Map());
  const loaded = await Promise.all(
    SYNCED_COLLECTIONS.map((collection) =>
      loadPayloads(
        request,
        userId,
        collection,
        ensure,
        (grouped.get(collection) ?? []).sort((a, b) => compareCodePoints(a.key, b.key)),
        startBaseline,
        (key) => skipped.add(documentKey(collection, key)),
        unreadable,
      ),
    ),
  );
  const remote = new Map<string, AccountDocumentValue>();
  const rewound: string[] = [];
  SYNCED_COLLECTIONS.forEach((collection, index) => {
    for (const document of loaded[index].documents)
      remote.set(documentKey(collection, document.key), document);
    rewound.push(...loaded[index].rewound);
  });
  if (rewound.length) await adoptRewoundDocuments(rewound);

  // 5: the settings of the old preferences row, once.
  if (!journal().legacyImported) await importLegacySettings();

  // 6: every document once.
  const current = journal();
  const order = [...remote.keys(), ...Object.keys(current.initial), ...Object.keys(current.dirty)];
  const repaired = new Set<string>();
  for (const key of new Set(order)) {
    const [collection, recordKey] = splitDocumentKey(key);
    const synced =
      (SYNCED_COLLECTIONS as readonly string[]).includes(collection) ||
      (collection === "assistant" && (ASSISTANT_KEYS as readonly string[]).includes(recordKey));
    if (!synced || skipped.has(key)) continue;
    if (await reconcile(key, collection, recordKey)) repaired.add(recordKey);
  }

  // 7: conversations under repair.
  await finishChatRepair(repaired);

  if (skipped.size) {
    console.warn(
      `Vellacor: ${skipped.size} account backup document(s) could not be read and were skipped this pass.`,
    );
  }
  return { skipped: skipped.size };

  async function recordUnrecordedChanges() {
    const snapshot = workspace();
    const documents = cachedLocalDocuments(snapshot);
    const state = journal(snapshot);
    const repairKeys = account(snapshot).chatRepairKeys;
    const found: [string, DirtyEntry][] = [];
    let sequence = state.sequence;
    const note = (key: string, value: unknown, baseRevision: number) => {
      sequence += 1;
      found.push([key, { value, baseRevision, sequence }]);
    };
    for (const [key, settled] of Object.entries(state.baseline)) {
      const [collection, recordKey] = splitDocumentKey(key);
      if (key in state.dirty || !isDerivedLocally(collection, recordKey)) continue;
      const local = documents.get(key);
      if (!localMatches(snapshot, collection, recordKey, local, settled.value))
        note(key, local ?? null, settled.revision);
    }
    if (Array.isArray(repairKeys)) {
      for (const id of repairKeys) {
        const key = documentKey("dorvo", id);
        const local = documents.get(key);
        if (local === undefined || key in state.dirty || found.some(([k]) => k === key)) continue;
        const settled = state.baseline[key];
        note(key, repairChat(settled?.value, local as Chat), settled?.revision ?? 0);
      }
    }
    if (!found.length) return;
    await changeJournal((next) => {
      for (const [key, entry] of found) {
        if (key in next.dirty) continue;
        next.dirty[key] = entry;
        delete next.initial[key];
      }
      next.sequence = Math.max(next.sequence, sequence);
    }, "Account backup could not be saved");
  }

  // The backend went back to an earlier revision (a restore): its revision becomes the one to
  // write on, but what this device holds is the newer edit. A local copy that differs from the
  // backend's document goes up above the backend's revision; nothing local is replaced.
  async function adoptRewoundDocuments(keys: string[]) {
    await changeJournal((next, current) => {
      const documents = cachedLocalDocuments(current);
      for (const key of keys) {
        const document = remote.get(key);
        if (!document) continue;
        next.baseline[key] = { revision: document.revision, value: document.value };
        startBaseline[key] = next.baseline[key];
        const pending = next.dirty[key];
        if (pending) {
          next.dirty[key] = { ...pending, baseRevision: document.revision };
          continue;
        }
        const [collection, recordKey] = splitDocumentKey(key);
        const local = documents.get(key);
        if (local === undefined && !isDerivedLocally(collection, recordKey)) continue;
        if (localMatches(current, collection, recordKey, local, document.value)) continue;
        next.sequence += 1;
        next.dirty[key] = {
          value: local ?? null,
          baseRevision: document.revision,
          sequence: next.sequence,
        };
        delete next.initial[key];
      }
    }, "Account backup could not be saved");
    console.warn(
      `Vellacor: ${keys.length} account backup document(s) had an earlier revision on the backend than on this device; this device's copy is kept and written back.`,
    );
  }

  async function importLegacySettings() {
    const state = journal();
    const missing = LEGACY_PREFERENCE_KEYS.filter((name) => {
      const key = documentKey("preferences", name);
      return (
        !remote.has(key) && !skipped.has(key) && !(key in state.baseline) && !(key in state.dirty)
      );
    });
    let payload: Record<string, unknown> = {};
    if (missing.length) {
      ensure();
      const rows = await request<unknown>(
        `/rest/v1/user_preferences?select=payload&user_id=eq.${userId}&limit=1`,
      );
      ensure();
      const row = Array.isArray(rows) ? rows[0] : undefined;
      if (isPlainObject(row) && isPlainObject(row.payload)) payload = row.payload;
    }
    await changeJournal((next) => {
      for (const name of missing) {
        const key = documentKey("preferences", name);
        const value = payload[name];
        if (!Object.hasOwn(payload, name) || key in next.dirty || key in next.baseline) continue;
        if (isValidDocument("preferences", name, value)) next.initial[key] = safeCopy(value);
      }
      next.legacyImported = true;
    }, "Backup legacy baseline could not be saved");
  }

  /** Settles one document; answers whether it was a conversation settled without a change. */
  async function reconcile(key: string, collection: string, recordKey: string): Promise<boolean> {
    ensure();
    const state = journal();
    const remoteDocument = remote.get(key);
    const settled = state.baseline[key];
    const phoneDeleted = collection === "desktop" && isPhoneDeletedSlot(account(), recordKey);
    const recorded = state.dirty[key];
    const pending = recorded && phoneDeleted ? { ...recorded, value: null } : recorded;
    const known = !isDraftCollection(collection) || isKnownDraftKey(collection, recordKey);
    if (!known && !remoteDocument) return false;
    const localNow = () => cachedLocalDocuments(workspace()).get(key);
    const repairing =
      collection === "dorvo" && isChatUnderRepair(account().chatRepairKeys, recordKey);
    const hasInitial = key in state.initial;
    const period = isPeriodDocument(collection, recordKey);

    // 2-3: nothing to do when everything agrees.
    if (remoteDocument && !pending && !hasInitial && !repairing && settled) {
      const matches =
        collection === "preferences" && !VALIDATED_PREFERENCE_KEYS.has(recordKey)
          ? true
          : localMatches(workspace(), collection, recordKey, localNow(), remoteDocument.value);
      if (
        matches &&
        settled.revision === remoteDocument.revision &&
        documentsEqual(collection, recordKey, settled.value, remoteDocument.value)
      )
        return false;
    }

    // 4: the user's edits since the pass began.
    const changedDuringPass = isDraftCollection(collection)
      ? !jsonEqual(recorded ?? null, startDirty[key] ?? null)
      : !documentsEqual(collection, recordKey, localNow() ?? null, startDocuments.get(key) ?? null);
    const beforeWrite = localNow();

    // 5-7: what to write.
    const remoteRevision = remoteDocument?.revision ?? 0;
    let value: unknown = pending ? pending.value : phoneDeleted ? null : state.initial[key];
    let write =
      known &&
      !changedDuringPass &&
      ((pending !== undefined && pending.baseRevision === remoteRevision) ||
        (!pending && !remoteDocument && hasInitial));
    const freshDeletion = pending?.value === null && pending.baseRevision === 0;
    const base = settled?.value ?? null;
    if (
      !write &&
      !period &&
      pending &&
      remoteDocument &&
      !remoteDocument.deleted &&
      pending.baseRevision !== remoteRevision &&
      !changedDuringPass
    ) {
      const theirs = remoteDocument.value;
      if (collection === "dorvo" && pending.value !== null) {
        value = mergeThreeWay(base, pending.value, theirs);
        write = true;
      } else if (!freshDeletion) {
        if (collection === "today-order") write = true;
        else if (rebasedByMerge(collection) && known) {
          value = pending.value === null ? null : mergeThreeWay(base, pending.value, theirs);
          write = true;
        } else if (collection === "preferences" && recordKey === "wishlist") {
          value =
            pending.value === null
              ? null
              : mergeWishlists(normalizeWishlist(pending.value), normalizeWishlist(theirs));
          write = true;
        } else if (collection === "assistant") {
          const merged = mergeAssistant(recordKey, pending.value, theirs);
          if (merged !== undefined) {
            value = merged;
            write = true;
          }
        }
      }
    }
    let declinedEmpty = false;
    if (
      period &&
      remoteDocument &&
      !changedDuringPass &&
      !freshDeletion &&
      ((pending && pending.baseRevision !== remoteRevision) || (!pending && hasInitial))
    ) {
      value = mergePeriodDocument(
        recordKey,
        settled ? base : null,
        pending ? pending.value : state.initial[key],
        remoteDocument.value,
      );
      write = true;
    }
    if (
      period &&
      write &&
      (!remoteDocument || remoteDocument.deleted) &&
      isEmptyPeriodDocument(recordKey, value)
    ) {
      write = false;
      declinedEmpty = true;
    }

    // 8: the conditional write, retried on a conflict by the collection's rule.
    let result: AccountDocumentValue | undefined;
    let written = false;
    if (
      write &&
      (!remoteDocument ||
        !documentsEqual(collection, recordKey, value ?? null, remoteDocument.value))
    ) {
      let revision = remoteRevision;
      for (let attempt = 1; attempt <= WRITE_ATTEMPTS; attempt += 1) {
        try {
          result = await writeDocument(
            request,
            userId,
            collection,
            recordKey,
            value ?? null,
            revision,
            ensure,
            now,
          );
          written = true;
          break;
        } catch (error) {
          if (error instanceof UnreadableDocumentError) {
            skipped.add(key);
            return false;
          }
          if (!(error instanceof BackupConflictError) || !error.current) throw error;
          const theirs = error.current as AccountDocumentValue;
          const live = !theirs.deleted;
          if (collection === "today-order" && live) {
            // The later writer's order wins: the same value again.
          } else if (period) {
            value = mergePeriodDocument(recordKey, settled ? base : null, value, theirs.value);
          } else if (collection === "preferences" && recordKey === "wishlist" && live) {
            if (value !== null) value = mergeWishlists(value, theirs.value);
          } else if (
            collection === "assistant" &&
            live &&
            value !== null &&
            mergeAssistant(recordKey, value, theirs.value) !== undefined
          ) {
            value = mergeAssistant(recordKey, value, theirs.value);
          } else if (rebasedByMerge(collection) && live) {
            if (value !== null) value = mergeThreeWay(base, value, theirs.value);
          } else if (collection !== "dorvo" || !live || value === null) {
            result = theirs;
            break;
          } else {
            value = mergeThreeWay(base, value, theirs.value);
          }
          if (attempt === WRITE_ATTEMPTS) throw error;
          revision = theirs.revision;
        }
      }
      ensure();
    }

    // 9: nothing settled.
    const settledWith = result ?? remoteDocument;
    if (!settledWith) {
      if (declinedEmpty && pending && !changedDuringPass) {
        await changeJournal((next) => {
          if (next.dirty[key]?.sequence === pending.sequence) delete next.dirty[key];
          delete next.initial[key];
        }, "Account backup could not be saved");
      }
      return false;
    }

    // 10-11: the settled document becomes the baseline; a newer local edit is rebased on it.
    cache.versions?.set(key, {
      key: recordKey,
      revision: settledWith.revision,
      deleted: settledWith.deleted,
      updatedAt: settledWith.updatedAt,
      collection,
    });
    const settledValue = settledWith.deleted ? null : settledWith.value;
    const changedDuringWrite = !documentsEqual(
      collection,
      recordKey,
      localNow() ?? null,
      beforeWrite ?? null,
    );
    const untouched = !changedDuringPass && !changedDuringWrite;
    await changeJournal((next, current) => {
      let document = current;
      const apply = (content: unknown) => {
        document = applyRemoteDocument(document, collection, recordKey, content);
      };
      if (untouched) apply(settledValue);
      let waiting = next.dirty[key];
      if (!waiting && !untouched && (rebasedByMerge(collection) || period)) {
        next.sequence += 1;
        waiting = {
          value: cachedLocalDocuments(current).get(key) ?? null,
          baseRevision: settled?.revision ?? 0,
          sequence: next.sequence,
        };
      }
      if (waiting && pending && waiting.sequence === pending.sequence && untouched) {
        delete next.dirty[key];
      } else if (waiting) {
        const mine = (changedDuringPass ? startDocuments.get(key) : beforeWrite) ?? null;
        const hadPending = changedDuringPass && startDirty[key] !== undefined;
        const startBase = startBaseline[key]?.value ?? null;
        if (period) {
          const theirs = hadPending
            ? mergePeriodDocument(recordKey, startBase, mine, settledValue)
            : settledValue;
          const rebased = mergePeriodDocument(recordKey, mine, waiting.value, theirs);
          apply(rebased);
          next.dirty[key] = { ...waiting, value: rebased, baseRevision: settledWith.revision };
        } else if (rebasedByMerge(collection)) {
          if (!written && settledWith.deleted && settledWith.revision > (settled?.revision ?? 0)) {
            apply(null);
            delete next.dirty[key];
          } else {
            const theirs = hadPending ? mergeThreeWay(startBase, mine, settledValue) : settledValue;
            let rebased = mergeThreeWay(mine, waiting.value, theirs);
            if (collection === "parcel-history" && rebased !== null)
              rebased = validateParcelHistoryDocument(recordKey, rebased);
            apply(rebased);
            next.dirty[key] = { ...waiting, value: rebased, baseRevision: settledWith.revision };
          }
        } else {
          next.dirty[key] = { ...waiting, baseRevision: settledWith.revision };
        }
      }
      next.baseline[key] = { revision: settledWith.revision, value: settledValue };
      delete next.initial[key];
      return document;
    }, "Account backup could not be saved");
    return collection === "dorvo" && untouched;
  }

  async function finishChatRepair(repaired: Set<string>) {
    const keys = account().chatRepairKeys;
    if (!Array.isArray(keys) || !keys.length) return;
    const remaining = keys.filter((id) => !repaired.has(id));
    // A conversation that neither the backend nor this device holds cannot be recovered: it is
    // reported this once and then leaves the list, so later passes are not stopped by it.
    const chats = account().chats;
    const lost = new Set(
      remaining.filter(
        (id) => !remote.has(documentKey("dorvo", id)) && !chats.some((chat) => chat.id === id),
      ),
    );
    await commit((current) => {
      const target = account(current);
      const quarantined = Array.isArray(target.quarantinedChats) ? target.quarantinedChats : [];
      return {
        ...current,
        accounts: {
          ...current.accounts,
          [current.owner]: {
            ...target,
            chatRepairKeys: remaining.filter((id) => !lost.has(id)),
            quarantinedChats: quarantined.filter(
              (record) => !(isPlainObject(record) && repaired.has(record.id as string)),
            ),
          },
        },
      };
    }, "Repaired conversation could not be saved");
    if (remaining.length)
      throw new BackupStorageError("Damaged local conversations still require recovery");
  }
}
