// The account and sync texts that the frame and the task pages show, compiled into the
// page: Traditional Chinese (converted for Simplified locales) or English.
import { chineseTextTag } from "../shell/localisation";

type Tag = ReturnType<typeof chineseTextTag>;

const traditional = (zh: Tag) => ({
  noLogin: zh`登入後即可使用多爾沃、語音及照片分析。`,
  needConsent: zh`請先在帳號設定同意 AI 處理資料。`,
  syncFailed: zh`同步未完成，可重試`,
  working: zh`處理中…`,
  goSignIn: zh`前往登入`,
  syncDisabled: zh`同步未開啟`,
  syncing: zh`同步中…`,
  synced: zh`上次同步`,
  syncPending: zh`已開啟，等待首次同步`,
  cloudSync: zh`同步到手機`,
});

export type CloudTextKey = keyof ReturnType<typeof traditional>;

const ENGLISH: Record<CloudTextKey, string> = {
  noLogin: "Sign in to use Dorvo, voice and photo analysis.",
  needConsent: "Allow AI data processing in account settings first.",
  syncFailed: "Sync did not finish. You can retry.",
  working: "Working…",
  goSignIn: "Go to sign in",
  syncDisabled: "Sync is off",
  syncing: "Syncing…",
  synced: "Last sync",
  syncPending: "Enabled · waiting for first sync",
  cloudSync: "Sync with your phone",
};

export function cloudText(locale: string, key: CloudTextKey): string {
  return locale.startsWith("zh") ? traditional(chineseTextTag(locale))[key] : ENGLISH[key];
}
