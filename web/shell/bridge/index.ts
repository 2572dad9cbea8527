// The desktop bridge: the one way the page reaches the native core. Every function has a
// browser fallback, so the same page also runs as a preview outside the shell.
export {
  isDesktop,
  isLinuxShell,
  isMacOS,
  isWindows,
  platformName,
  shortcutAccelerator,
  shortcutLabel,
  textPlatform,
  type TextPlatform,
} from "./platform";
export {
  readAuth,
  readSnapshot,
  readWorkspace,
  writeAuth,
  writeSnapshot,
  writeWorkspace,
} from "./storedDocuments";
export { notify, setReminders, type Reminder } from "./reminders";
export {
  cancelOAuthLoopback,
  getAutostart,
  onOAuthCallback,
  onOAuthTimeout,
  openSpeechSettings,
  reauthorizeApple,
  saveTextFile,
  setAutostart,
  setMenuLabels,
  setTrayLabels,
  speechCancel,
  speechStart,
  speechStop,
  startOAuthLoopback,
} from "./system";
export { openExternal } from "./externalLinks";
// The attachment files are reached through ./attachments and ./attachmentRules directly:
// only chunks fetched after the first paint use them, and what this module re-exports
// loads with every page.
export {
  closeWindow,
  minimizeWindow,
  setAlwaysOnTop,
  setCompactMode,
  setCompanionMode,
  setWorkspaceMode,
  startDragging,
  toggleMaximize,
} from "./windowModes";
export { guardClose, quitDesktop, type SaveStep } from "./closeGuard";
