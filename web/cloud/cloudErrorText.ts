// The user-facing text of a failed cloud request, by the error's code: Traditional Chinese
// (converted for Simplified locales) or English. Unknown codes read as "server".
import { chineseTextTag } from "../shell/localisation";

type Tag = ReturnType<typeof chineseTextTag>;

const traditional = (zh: Tag): Record<string, string> => ({
  emailTaken: zh`這個 Email 已被使用，請使用其他信箱。`,
  rateLimit: zh`寄送太頻繁，請稍候再試。`,
  auth: zh`登入未能完成。請檢查帳號與密碼，或重新登入。`,
  network: zh`無法連線。請檢查網路後重試。`,
  timeout: zh`連線逾時，請稍後重試。`,
  server: zh`服務暫時無法完成，請稍後重試。`,
  consent: zh`請先同意 AI 處理資料。`,
  accountChanged: zh`帳號或權限已變更，這次操作已停止。`,
  format: zh`分析結果不完整，尚未新增任何任務。請縮短內容後重試。`,
  storage: zh`資料尚未安全儲存，請重試。`,
  invalid: zh`請檢查輸入格式後重試。`,
  conflict: zh`資料剛被更新或請求已存在，請重新整理後再試。`,
  appleReauth: zh`Apple 帳號需重新驗證並撤銷 Apple 授權。請在手機版設定完成帳號刪除。`,
  appleMismatch: zh`這不是登入 Vellacor 的 Apple ID，帳號尚未刪除。請改用登入 Vellacor 的 Apple ID 確認。`,
  appleFailed: zh`Apple 確認未完成，帳號尚未刪除。請重試。`,
});

const ENGLISH: Record<string, string> = {
  emailTaken: "This email is already in use. Choose another address.",
  rateLimit: "Too many requests. Wait a moment and try again.",
  auth: "Sign-in failed. Check your credentials or sign in again.",
  network: "Could not connect. Check your network and retry.",
  timeout: "The request timed out. Please retry.",
  server: "The service could not complete this request. Please retry later.",
  consent: "Allow AI data processing first.",
  accountChanged: "Your account or permissions changed. This request was stopped.",
  format: "The analysis is incomplete. No tasks were added. Shorten the input and retry.",
  storage: "Your data has not been safely saved. Please retry.",
  invalid: "Check the input and retry.",
  conflict: "The data changed or the request already exists. Refresh and retry.",
  appleReauth:
    "Apple accounts need reauthorization and Apple token revocation. Complete account deletion in the mobile app’s settings.",
  appleMismatch:
    "This Apple ID isn’t the one you use for Vellacor, so your account was not deleted. Confirm with the Apple ID you signed in with.",
  appleFailed: "Apple couldn’t confirm it’s you, so your account was not deleted. Please retry.",
};

function errorCode(error: unknown): string {
  const code =
    typeof error === "object" && error !== null ? (error as { code?: unknown }).code : undefined;
  return typeof code === "string" && Object.hasOwn(ENGLISH, code) ? code : "server";
}

export function cloudErrorText(locale: string, error: unknown): string {
  const code = errorCode(error);
  return locale.startsWith("zh") ? traditional(chineseTextTag(locale))[code] : ENGLISH[code];
}
