import { invoke, listen } from "./native";
import { isDesktop, isMacOS } from "./platform";

export async function getAutostart(): Promise<boolean> {
  return isDesktop ? invoke("get_autostart") : false;
}

export async function setAutostart(enabled: boolean): Promise<void> {
  if (isDesktop) return invoke("set_autostart", { enabled });
  if (enabled) throw new Error("Startup requires the installed desktop application.");
}

export async function startOAuthLoopback(): Promise<{ redirectUri: string }> {
  if (!isDesktop) throw new Error("Browser login requires the installed desktop application.");
  return invoke("start_oauth_loopback");
}

export async function cancelOAuthLoopback(): Promise<void> {
  if (isDesktop) await invoke("cancel_oauth_loopback");
}

// The sign-in listener hands over the callback URL it received.
export function onOAuthCallback(handler: (url: string) => void): Promise<() => void> {
  return listen<string>("desktop-oauth-callback", handler);
}

export function onOAuthTimeout(handler: () => void): Promise<() => void> {
  return listen("desktop-oauth-timeout", () => handler());
}

export async function reauthorizeApple(): Promise<unknown> {
  if (!isDesktop || !isMacOS) throw "unavailable";
  return invoke("apple_reauthorize");
}

// The dictation commands have no browser fallback: outside the shell they fail.
export function speechStart(locale: string, mode = "online"): Promise<number> {
  return invoke("speech_start", { locale, mode });
}

export function speechStop(session: number): Promise<string[]> {
  return invoke("speech_stop", { session });
}

export function speechCancel(session: number): Promise<null> {
  return invoke("speech_cancel", { session });
}

export function openSpeechSettings(page: string): Promise<null> {
  return invoke("open_speech_settings", { page });
}

export async function setTrayLabels(
  open: string,
  quit: string,
  tooltip: string,
  widget?: string,
): Promise<void> {
  if (isDesktop) await invoke("set_tray_labels", { open, quit, tooltip, widget: widget ?? null });
}

export async function setMenuLabels(labels: Record<string, string>): Promise<void> {
  if (isDesktop && isMacOS) await invoke("set_menu_labels", { labels });
}

const URL_REVOKE_DELAY_MS = 10_000;

// Offers a text file for download; inside the shell the download asks where to save it.
export async function saveTextFile(name: string, text: string, type = "text/plain"): Promise<void> {
  if (name.length === 0 || name.length > 200 || /[/\\\u0000-\u001f]/.test(name)) {
    throw new Error("Invalid export filename.");
  }
  const url = URL.createObjectURL(new Blob([text], { type: `${type};charset=utf-8` }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), URL_REVOKE_DELAY_MS);
}
