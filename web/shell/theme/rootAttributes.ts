import { isLinuxShell, isMacOS } from "../bridge/platform";

// The attributes of the root element that the style sheets key on.

export type ThemeSetting = "system" | "light" | "dark";

const THEMES: readonly string[] = ["system", "light", "dark"];

export function pagePlatform(): "macos" | "windows" {
  return isMacOS ? "macos" : "windows";
}

export function textDirection(locale: string): "rtl" | "ltr" {
  return /^(ar|he|ur)/i.test(locale) ? "rtl" : "ltr";
}

export function markPlatform(root: HTMLElement = document.documentElement): void {
  root.dataset.platform = pagePlatform();
  markShell(root);
}

// Pages of the Linux shell take the font stack of the faces a Linux system has.
export function markShell(root: HTMLElement = document.documentElement): void {
  if (isLinuxShell) root.dataset.shell = "linux";
}

// An unknown setting follows the system's appearance.
export function applyTheme(theme: string, root: HTMLElement = document.documentElement): void {
  root.dataset.theme = THEMES.includes(theme) ? theme : "system";
}

export function applyLocale(locale: string, root: HTMLElement = document.documentElement): void {
  root.lang = locale;
  root.dir = textDirection(locale);
}
