// What the cloud attachment space panel shows of an inventory: the usage, the filters and
// sorts of the list, the backups older than the window and the safe selection.
import type { CloudAttachmentInventory, CloudAttachmentItem } from "./cloudInventory";
import { EMPTY_USAGE } from "./cloudInventory";
import { isCloudQuotaFull, isOutsideWindow, type AttachmentQuotaUsage } from "./cloudSpace";

export const FILTERS = ["all", "orphan", "completed", "large", "cloud-only"] as const;
export type SpaceFilter = (typeof FILTERS)[number];
export type SpaceSort = "size" | "date";

export function shownUsage(
  inventory: CloudAttachmentInventory | null,
  published: AttachmentQuotaUsage | undefined,
): AttachmentQuotaUsage {
  return inventory?.usage ?? published ?? EMPTY_USAGE;
}

/** The used share of the limit, a whole number from 0 to 100. */
export function usedPercent(usage: AttachmentQuotaUsage): number {
  if (usage.limitBytes <= 0) return 0;
  return Math.min(100, Math.round((usage.usedBytes / usage.limitBytes) * 100));
}

export function isSpaceFull(usage: AttachmentQuotaUsage, exceeded: boolean | undefined): boolean {
  return exceeded === true || isCloudQuotaFull(usage);
}

/** An item a task refers to that has no original on this computer. */
function isCloudOnly(item: CloudAttachmentItem): boolean {
  return (item.kind === "task-photo" || item.kind === "task-voice") && !item.hasLocalOriginal;
}

function matches(item: CloudAttachmentItem, filter: SpaceFilter): boolean {
  switch (filter) {
    case "orphan":
      return item.kind === "orphan";
    case "completed":
      return item.taskCompleted;
    case "large":
      return item.isLarge;
    case "cloud-only":
      return isCloudOnly(item);
    default:
      return true;
  }
}

const timeOf = (item: CloudAttachmentItem) => {
  const time = item.createdAt ? Date.parse(item.createdAt) : Number.NaN;
  return Number.isFinite(time) ? time : 0;
};

/** The items of a filter in the chosen order; under "all" the leftovers come first. */
export function shownItems(
  items: readonly CloudAttachmentItem[],
  filter: SpaceFilter,
  sort: SpaceSort,
): CloudAttachmentItem[] {
  const bySize = (a: CloudAttachmentItem, b: CloudAttachmentItem) => b.byteSize - a.byteSize;
  const order =
    sort === "size"
      ? bySize
      : (a: CloudAttachmentItem, b: CloudAttachmentItem) => timeOf(b) - timeOf(a) || bySize(a, b);
  const shown = items.filter((item) => matches(item, filter)).sort(order);
  if (filter !== "all") return shown;
  const orphan = (item: CloudAttachmentItem) => (item.kind === "orphan" ? 0 : 1);
  return shown.sort((a, b) => orphan(a) - orphan(b));
}

/** Active backups with a local original whose creation lies before the window. */
export function expiredItems(
  inventory: CloudAttachmentInventory,
  now: number,
): CloudAttachmentItem[] {
  const days = inventory.syncWindowDays;
  if (days === null) return [];
  return inventory.activeItems.filter(
    (item) => item.hasLocalOriginal && isOutsideWindow(item.createdAt, days, now),
  );
}

/** The shown items that are safe to remove: their original is here, or nothing refers to them. */
export function safeItems(shown: readonly CloudAttachmentItem[]): CloudAttachmentItem[] {
  return shown.filter((item) => item.hasLocalOriginal || item.kind === "orphan");
}

/** The referred-to items without a local original: removing them loses them. */
export function cloudOnlyCount(items: readonly CloudAttachmentItem[]): number {
  return items.filter(isCloudOnly).length;
}

export function totalBytes(items: readonly CloudAttachmentItem[]): number {
  return items.reduce((sum, item) => sum + item.byteSize, 0);
}
