// The accepted friends a task can be shared with, by name.
import { otherParty, type Friendship } from "../../cloud/social/friends";
import { chineseTextTag, translate } from "../../shell/localisation";
import type { ShareFriend } from "./ShareTaskForm";

export function friendName(locale: string, friendship: Friendship): string {
  const name = friendship.profile?.display_name?.trim();
  if (name) return name;
  const fallback = locale.startsWith("zh") ? chineseTextTag(locale)`好友` : "Friend";
  return translate(locale, "friends.unknownFriend", fallback);
}

export function acceptedFriends(
  friendships: readonly Friendship[],
  userId: string,
  locale: string,
): ShareFriend[] {
  return friendships
    .filter((friendship) => friendship.status === "accepted")
    .map((friendship) => ({
      id: otherParty(friendship, userId),
      name: friendName(locale, friendship),
    }));
}
