// The one error of every cloud operation, named by a short code ("conflict", "network", ...),
// with the HTTP status of the reply behind it (0 when no reply was involved).
export type CloudErrorCode =
  | "accountChanged"
  | "auth"
  | "consent"
  | "conflict"
  | "emailTaken"
  | "rateLimit"
  | "format"
  | "invalid"
  | "network"
  | "timeout"
  | "server"
  | "storage"
  | "appleReauth"
  | "appleMismatch"
  | "appleFailed";

/** What a failed storage reply said about itself. */
export interface StorageFailure {
  statusCode: string;
  error: string;
  message: string;
}

export class DesktopCloudError extends Error {
  readonly status: number;
  readonly storage?: StorageFailure;

  constructor(
    readonly code: CloudErrorCode | (string & {}),
    status = 0,
    storage?: StorageFailure,
  ) {
    super(code);
    this.name = "DesktopCloudError";
    this.status = status;
    if (storage) this.storage = storage;
  }
}

export function isCloudError(error: unknown, code?: CloudErrorCode): error is DesktopCloudError {
  return error instanceof DesktopCloudError && (code === undefined || error.code === code);
}
