// The failures of the account documents: local journal and ledger faults, a write that met a
// newer document, and a document this device cannot read.
import { DesktopCloudError } from "./cloudError";

/** A fault of the local journal or ledger; the sync run reports it as `storage`. */
export class BackupStorageError extends DesktopCloudError {
  constructor(readonly reason: string) {
    super("storage");
    this.name = "BackupStorageError";
    this.message = reason;
  }
}

/** A conditional write found another revision; `current` is the backend's document or null. */
export class BackupConflictError extends Error {
  constructor(readonly current: unknown) {
    super("Account backup conflict");
    this.name = "BackupConflictError";
  }
}

export class UnreadableDocumentError extends Error {
  constructor(readonly recordKey: string) {
    super("Unreadable account backup document");
    this.name = "UnreadableDocumentError";
  }
}
