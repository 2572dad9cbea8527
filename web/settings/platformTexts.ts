// The settings texts that depend on the system: a Linux user is never sent to macOS or
// Windows settings, and a system that is neither is not named.
import { textPlatform as pagePlatform } from "../shell/bridge";
import { chineseTextTag } from "../shell/localisation";

export function notificationsLabel(locale: string, platform = pagePlatform): string {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  if (platform === "macos") {
    return isZh ? zh`macOS 任務與倒數通知` : "macOS task and timer notifications";
  }
  if (platform === "windows") {
    return isZh ? zh`Windows 任務與倒數通知` : "Windows task and timer notifications";
  }
  return isZh ? zh`任務與倒數通知` : "Task and timer notifications";
}

export function loginLabel(locale: string, platform = pagePlatform): string {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  if (platform === "macos") {
    return isZh ? zh`登入 Mac 時開啟 Vellacor` : "Open Vellacor when you log in to your Mac";
  }
  if (platform === "windows") {
    return isZh ? zh`登入 Windows 時開啟 Vellacor` : "Open Vellacor when signing in to Windows";
  }
  return isZh ? zh`登入時開啟 Vellacor` : "Open Vellacor when you log in";
}

export function loginUnreadText(locale: string, platform = pagePlatform): string {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  if (platform === "macos") {
    return isZh
      ? zh`無法讀取登入時開啟的設定。可在「系統設定 › 一般 › 登入項目」管理 Vellacor，或重新開啟 Vellacor 後再試。`
      : "Couldn’t read the login setting. Manage Vellacor in System Settings › General › Login Items, or reopen Vellacor and try again.";
  }
  if (platform === "windows") {
    return isZh
      ? zh`無法讀取開機啟動設定。可在 Windows「設定 › 應用程式 › 啟動」管理 Vellacor，或重新開啟 Vellacor 後再試。`
      : "Couldn’t read the startup setting. Manage Vellacor in Windows Settings › Apps › Startup, or reopen Vellacor and try again.";
  }
  return isZh
    ? zh`無法讀取登入時開啟的設定。可在桌面環境的「自動啟動的應用程式」管理 Vellacor，或重新開啟 Vellacor 後再試。`
    : "Couldn’t read the login setting. Manage Vellacor in your desktop’s startup applications, or reopen Vellacor and try again.";
}
