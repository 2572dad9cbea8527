import { nativeChannel } from "../nativeChannel";

const userAgent = typeof navigator === "undefined" ? "" : navigator.userAgent;

// True when the page runs inside the desktop shell, whose document-start script installs
// the command channel before any page script runs.
export const isDesktop = nativeChannel() !== undefined;

// Inside the desktop shell the page always takes its macOS branches (the shell marks the
// page as its own); elsewhere the user agent decides.
export const isMacOS = isDesktop || userAgent.includes("Macintosh");
export const isWindows = !isMacOS && userAgent.includes("Windows NT");

// The desktop shell is built for Linux only: inside it, texts that would send the user to
// a platform's settings take their Linux wording.
export const isLinuxShell = isDesktop;

// The system that texts about system settings speak of: the Linux shell's own wording, a
// macOS or Windows one, or none for any other system.
export type TextPlatform = "linux" | "macos" | "windows" | "other";
export const textPlatform: TextPlatform = isLinuxShell
  ? "linux"
  : isMacOS
    ? "macos"
    : isWindows
      ? "windows"
      : "other";

// The platform the title strip names: none in the Linux shell or on a system that is
// neither macOS nor Windows.
export const platformName: "macOS" | "Windows" | null = isLinuxShell
  ? null
  : isMacOS
    ? "macOS"
    : isWindows
      ? "Windows"
      : null;

// Shortcuts are held with Command on macOS; a Linux keyboard has no Command key, so the
// Linux shell shows Ctrl, which the page's shortcuts take as well.
const commandKey = isMacOS && !isLinuxShell;

// The shortcut text shown next to a command: ⌘K on macOS, Ctrl+K elsewhere.
export function shortcutLabel(key: string): string {
  return commandKey ? `⌘${key.toUpperCase()}` : `Ctrl+${key.toUpperCase()}`;
}

// The value of an element's aria-keyshortcuts attribute for the same shortcut.
export function shortcutAccelerator(key: string): string {
  return `${commandKey ? "Meta" : "Control"}+${key}`;
}
