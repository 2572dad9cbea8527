/** A declined or cancelled request (a DOMException is not an Error in every engine). */
export function isAbortError(error: unknown): boolean {
  return typeof error === "object" && error !== null && (error as Error).name === "AbortError";
}
