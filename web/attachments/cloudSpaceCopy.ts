// The texts of the cloud attachment space panel in English, Traditional and Simplified
// Chinese, and how byte sizes are written.

type Table = "en" | "hant" | "hans";

/** The table of a locale: Simplified for zh-Hans, zh-CN and zh-SG, Traditional for other zh. */
export function spaceTable(locale: string): Table {
  const lower = locale.toLowerCase();
  if (lower.startsWith("zh-hans") || lower === "zh-cn" || lower === "zh-sg") return "hans";
  return lower.startsWith("zh") ? "hant" : "en";
}

/** Bytes as "1023 B", "2 KB", "1.5 MB", "150 MB". */
export function formatBytes(value: number): string {
  if (!Number.isFinite(value) || value <= 0) return "0 B";
  if (value < 1_024) return `${Math.round(value)} B`;
  if (value < 1_048_576) return `${Math.max(1, Math.round(value / 1_024))} KB`;
  const mib = value / 1_048_576;
  return mib >= 100 ? `${Math.round(mib)} MB` : `${mib.toFixed(1)} MB`;
}

const PLAIN = {
  title: ["Cloud Attachment Storage", "雲端附件空間", "云端附件空间"],
  fullBadge: ["Storage Full", "空間已滿", "空间已满"],
  fullNotice: [
    "Your 500 MB cloud attachment quota is full. New attachment uploads are paused; local originals stay safe and text sync continues.",
    "雲端附件空間已達 500 MB 上限，新附件暫停上傳；本機原檔會完整保留，文字資料繼續同步。",
    "云端附件空间已达 500 MB 上限，新附件暂停上传；本地原文件会完整保留，文字数据继续同步。",
  ],
  keepLocalNote: [
    "Removing cloud backups frees cloud space while keeping local originals on this device. Text data keeps syncing.",
    "刪除雲端備份只會釋放雲端空間，這台裝置上的本機原檔會保留，文字資料繼續同步。",
    "删除云端备份只会释放云端空间，此设备上的本地原文件会保留，文字数据继续同步。",
  ],
  windowTitle: ["Attachment Auto-Sync Window", "附件自動同步範圍", "附件自动同步范围"],
  windowHint: [
    "Attachments older than this window stay local-only. Text data always syncs completely.",
    "僅限制較舊附件原檔不再自動上傳，文字資料永遠全部同步。",
    "仅限制较旧附件原文件不再自动上传，文字数据永远全部同步。",
  ],
  windowAll: ["All", "全部同步", "全部同步"],
  window90d: ["Last 3 mo", "最近 3 個月", "最近 3 个月"],
  window180d: ["Last 6 mo", "最近 6 個月", "最近 6 个月"],
  window365d: ["Last 1 yr", "最近 1 年", "最近 1 年"],
  window730d: ["Last 2 yr", "最近 2 年", "最近 2 年"],
  manage: ["Manage Cloud Backups", "管理雲端備份", "管理云端备份"],
  hide: ["Hide", "收合", "收起"],
  refresh: ["Refresh", "重新整理", "刷新"],
  loading: ["Loading cloud attachment list…", "正在讀取雲端附件清單…", "正在读取云端附件清单…"],
  loadFailed: [
    "Could not load cloud attachment list right now.",
    "暫時無法讀取雲端附件清單，請稍後重試。",
    "暂时无法读取云端附件清单，请稍后重试。",
  ],
  empty: [
    "No matching cloud attachment backups.",
    "雲端目前沒有符合條件的備份附件。",
    "云端目前没有符合条件的备份附件。",
  ],
  cleanOrphans: ["Clean Leftover Files", "一鍵清理殘留檔", "一键清理残留文件"],
  cleanExpired: ["Clean Older Backups", "一鍵清理超期備份", "一键清理超期备份"],
  filterAll: ["All", "全部", "全部"],
  filterCompleted: ["Completed", "已完成", "已完成"],
  filterLarge: ["Large (>5MB)", "大檔 (>5MB)", "大文件 (>5MB)"],
  filterCloudOnly: ["Cloud only", "僅存雲端", "仅存云端"],
  safeSelectAll: [
    "Safe Select (local kept)",
    "安全快選（僅本機有原檔）",
    "安全快选（仅本机有原文件）",
  ],
  unselectAll: ["Unselect all", "取消全選", "取消全选"],
  completedTag: ["Done", "已完成", "已完成"],
  sortSize: ["Largest", "依大小", "按大小"],
  sortDate: ["Newest", "依時間", "按时间"],
  localKept: [
    "Local original kept",
    "本機有原檔（刪雲端後保留本機）",
    "本地有原文件（删云端后保留本地）",
  ],
  cloudOnly: [
    "Cloud only (not on this device)",
    "僅存於雲端（此裝置無原檔）",
    "仅存于云端（此设备无原文件）",
  ],
  orphanLabel: ["Leftover cloud backup", "已刪除任務的雲端殘留", "已删除任务的云端残留"],
  kindOrphan: ["Leftover", "殘留檔", "残留文件"],
  kindWishlist: ["Wishlist photo", "願望清單照片", "愿望清单照片"],
  kindDiary: ["Diary photo", "日記照片", "日记照片"],
  kindVoice: ["Voice memo", "語音備忘", "语音备忘"],
  kindPhoto: ["Task photo", "任務照片", "任务照片"],
  deleting: ["Removing…", "正在刪除…", "正在删除…"],
} as const satisfies Record<string, readonly [string, string, string]>;

export type PlainKey = keyof typeof PLAIN;

const INDEX: Record<Table, 0 | 1 | 2> = { en: 0, hant: 1, hans: 2 };

export function spaceText(locale: string, key: PlainKey): string {
  return PLAIN[key][INDEX[spaceTable(locale)]];
}

type Counted = (count: number, size: string, extra: number) => string;

const COUNTED: Record<
  | "orphansTitle"
  | "expiredTitle"
  | "deleteSelected"
  | "confirmBody"
  | "confirmCloudOnly"
  | "deletedResult",
  Record<Table, Counted>
> = {
  orphansTitle: {
    en: (n, s) => `${n} leftover cloud file(s) with no matching task (${s})`,
    hant: (n, s) => `發現 ${n} 個已無對應任務的雲端殘留檔（${s}）`,
    hans: (n, s) => `发现 ${n} 个已无对应任务的云端残留文件（${s}）`,
  },
  expiredTitle: {
    en: (n, s) => `${n} cloud backup(s) older than window (${s}, local copies kept)`,
    hant: (n, s) => `${n} 項超過同步期限的雲端備份（${s}，本機皆有原檔）`,
    hans: (n, s) => `${n} 项超过同步期限的云端备份（${s}，本地皆有原文件）`,
  },
  deleteSelected: {
    en: (n, s) => `Remove ${n} cloud backup(s) (${s})`,
    hant: (n, s) => `刪除所選 ${n} 項雲端備份（釋放 ${s}）`,
    hans: (n, s) => `删除所选 ${n} 项云端备份（释放 ${s}）`,
  },
  confirmBody: {
    en: (n, s) =>
      `Remove ${n} cloud backup(s) and free ${s}? Local originals on this device stay untouched and text sync continues.`,
    hant: (n, s) =>
      `將刪除 ${n} 項雲端備份（釋放 ${s}）。這台裝置上的本機原檔會完整保留，文字資料繼續同步。`,
    hans: (n, s) =>
      `将删除 ${n} 项云端备份（释放 ${s}）。此设备上的本地原文件会完整保留，文字数据继续同步。`,
  },
  confirmCloudOnly: {
    en: (n, s, c) =>
      `Remove ${n} cloud backup(s) (${s})? Warning: ${c} item(s) have no local original on this device and cannot be recovered once deleted.`,
    hant: (n, s, c) =>
      `將刪除 ${n} 項雲端備份（釋放 ${s}）。注意：其中 ${c} 項在此裝置沒有本機原檔，刪除雲端後將無法恢復。確定要繼續嗎？`,
    hans: (n, s, c) =>
      `将删除 ${n} 项云端备份（释放 ${s}）。注意：其中 ${c} 项在此设备没有本地原文件，删除云端后将无法恢复。确定继续吗？`,
  },
  deletedResult: {
    en: (n, s) => `Removed ${n} cloud backup(s), freeing ${s}.`,
    hant: (n, s) => `已刪除 ${n} 項雲端備份，釋放 ${s}。`,
    hans: (n, s) => `已删除 ${n} 项云端备份，释放 ${s}。`,
  },
};

export type CountedKey = keyof typeof COUNTED;

/** A text with a count and a size in bytes (and for `confirmCloudOnly` the cloud-only count). */
export function spaceCountText(
  locale: string,
  key: CountedKey,
  count: number,
  bytes: number,
  extra = 0,
): string {
  return COUNTED[key][spaceTable(locale)](count, formatBytes(bytes), extra);
}
