// The rules of an e-mail change: which typed address may be sent and which one is pending.

const ADDRESS = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

/** A well-formed address of at most 254 characters that differs from the current one. */
export function emailChangeValid(typed: string, current: unknown): boolean {
  const address = typed.trim().toLowerCase();
  const now = typeof current === "string" ? current.trim().toLowerCase() : "";
  return address.length <= 254 && ADDRESS.test(address) && address !== now;
}

/** The address waiting for confirmation: the user's `new_email`, else the one sent here. */
export function pendingEmail(
  user: { email?: unknown; new_email?: unknown },
  localPending: string,
): string {
  if (typeof user.new_email === "string" && user.new_email.trim() !== "") {
    return user.new_email.trim();
  }
  const current = typeof user.email === "string" ? user.email.trim().toLowerCase() : "";
  return localPending !== "" && localPending.trim().toLowerCase() !== current ? localPending : "";
}

export function sameAddress(a: unknown, b: unknown): boolean {
  return (
    typeof a === "string" &&
    typeof b === "string" &&
    a.trim().toLowerCase() === b.trim().toLowerCase()
  );
}
