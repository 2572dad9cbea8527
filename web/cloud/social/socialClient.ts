// What the social calls use of the cloud client, and the account they run for: the signed-in
// user's id with the epoch and owner taken when the call starts.
import type { RequestOptions } from "../cloudClientTypes";
import { DesktopCloudError } from "../cloudError";
import { UUID_PATTERN } from "../cloudHelpers";

export interface SocialClient {
  epoch: number;
  readonly now: () => number;
  userId(): string;
  ensure(epoch: number, owner?: string): void;
  base(): string;
  request<T = unknown>(path: string, options?: RequestOptions): Promise<T>;
  store: { getSnapshot(): { data: { owner: string } } };
}

export interface CallScope {
  me: string;
  /** Throws `accountChanged` once the account the call began for is gone. */
  guard(): void;
}

/** The `userId()` check, then the account guard of the rest of the call. */
export function callScope(client: SocialClient): CallScope {
  const me = client.userId();
  const epoch = client.epoch;
  const owner = client.store.getSnapshot().data.owner;
  return { me, guard: () => client.ensure(epoch, owner) };
}

export function isUuid(value: unknown): value is string {
  return typeof value === "string" && UUID_PATTERN.test(value);
}

/** Fails `invalid` unless the value is a user or row id. */
export function requireUuid(value: unknown): string {
  if (!isUuid(value)) throw new DesktopCloudError("invalid");
  return value;
}

/** Fails `invalid` unless the value is another user's id. */
export function requireOtherUser(value: unknown, me: string): string {
  const id = requireUuid(value);
  if (id.toLowerCase() === me.toLowerCase()) throw new DesktopCloudError("invalid");
  return id;
}

/** A procedure of the backend: POST /rest/v1/rpc/{name} with the arguments as its body. */
export async function rpc<T = unknown>(
  client: SocialClient,
  name: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  client.userId();
  return client.request<T>(`/rest/v1/rpc/${encodeURIComponent(name)}`, {
    method: "POST",
    body: args,
  });
}
