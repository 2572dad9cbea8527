export type StatementImportErrorCode = "tooLarge" | "encoding" | "format";

/** A statement that cannot be read at all; the code is also the message. */
export class StatementImportError extends Error {
  constructor(readonly code: StatementImportErrorCode) {
    super(code);
    this.name = "StatementImportError";
  }
}
