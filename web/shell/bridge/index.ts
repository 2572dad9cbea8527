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
export { AUDIO_ACCEPT, PHOTO_ACCEPT, attachmentMimeType } from "./attachmentRules";
export {
  listAttachments,
  purgeAttachmentOwner,
  readAttachment,
  removeAttachment,
  saveAttachment,
  type AttachmentBytes,
  type AttachmentDescriptor,
  type StoredAttachment,
} from "./attachments";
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
