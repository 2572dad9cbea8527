// The shown conversation: pages from the poller, a send and "older" merged into one list.
import type { DirectMessage } from "../cloud/social/chat";

/** Keyed by id (a later copy replaces an earlier one), ordered by time, ties by id. */
export function mergeMessages(
  shown: readonly DirectMessage[],
  page: readonly DirectMessage[],
): DirectMessage[] {
  const byId = new Map<string, DirectMessage>();
  for (const message of [...shown, ...page]) byId.set(message.id, message);
  return [...byId.values()].sort((a, b) =>
    a.created_at !== b.created_at
      ? a.created_at < b.created_at
        ? -1
        : 1
      : a.id < b.id
        ? -1
        : a.id > b.id
          ? 1
          : 0,
  );
}
