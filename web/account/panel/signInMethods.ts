// Which e-mail address may be shown, and which sign-in methods an account has. WeChat and
// Apple's hidden address give the account a placeholder address that is never shown.
import { hasAppleIdentity } from "../../cloud/cloudHelpers";

/** The placeholder domain the backend's Apple sign-in gives hidden addresses. */
export const APPLE_PLACEHOLDER_DOMAIN = "apple.vellacor.invalid";

const WECHAT_PLACEHOLDER = /^wx-[0-9a-f]{40}@[a-z0-9.-]+$/i;

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

export function isWeChatPlaceholder(address: string): boolean {
  return WECHAT_PLACEHOLDER.test(address.trim());
}

export function isApplePlaceholder(address: string, domain = APPLE_PLACEHOLDER_DOMAIN): boolean {
  return new RegExp(`^apple\\.[^\\s@]+@${escapeRegExp(domain)}$`, "i").test(address.trim());
}

/** The address as shown, or empty for no text, a blank or a placeholder. */
export function visibleEmail(address: unknown): string {
  if (typeof address !== "string" || address.trim() === "") return "";
  if (isWeChatPlaceholder(address) || isApplePlaceholder(address)) return "";
  return address;
}

export type SignInMethodId = "google" | "apple" | "wechat" | "email";

export interface SignInMethod {
  id: SignInMethodId;
  linked: boolean;
  current: boolean;
}

interface MethodUser {
  email?: unknown;
  identities?: unknown;
  app_metadata?: unknown;
}

function providersOf(user: MethodUser): { all: Set<string>; current: string } {
  const meta = (user.app_metadata ?? {}) as Record<string, unknown>;
  const identities = Array.isArray(user.identities) ? user.identities : [];
  const entries = [
    ...(Array.isArray(meta.providers) ? meta.providers : []),
    ...identities.map((identity) => (identity as Record<string, unknown> | null)?.provider),
    meta.provider,
  ];
  const all = new Set(
    entries
      .filter((entry): entry is string => typeof entry === "string")
      .map((entry) => entry.toLowerCase())
      .filter((entry) => entry !== ""),
  );
  const current = typeof meta.provider === "string" ? meta.provider.toLowerCase() : "";
  return { all, current };
}

/** The four sign-in methods in their shown order, each linked and current or not. */
export function signInMethods(user: MethodUser): SignInMethod[] {
  const { all, current } = providersOf(user);
  const address = typeof user.email === "string" ? user.email : "";
  const google = all.has("google");
  const apple = all.has("apple") || hasAppleIdentity(user);
  const wechat = all.has("wechat") || isWeChatPlaceholder(address);
  const email = visibleEmail(address) !== "" && (all.has("email") || !(google || apple || wechat));
  return [
    { id: "google", linked: google, current: current === "google" },
    { id: "apple", linked: apple, current: current === "apple" },
    { id: "wechat", linked: wechat, current: current === "wechat" || (current === "" && wechat) },
    { id: "email", linked: email, current: current === "email" && email },
  ];
}
