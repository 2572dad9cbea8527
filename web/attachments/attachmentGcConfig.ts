// The user's choice for cleaning up originals nothing refers to (the account preference
// `attachmentGcConfig`): whether scheduled runs may delete, and how many days an original
// must have stayed unreferenced first.
import type { Account } from "../tasks/workspaceTypes";

export type RetentionDays = 7 | 30 | 90 | 180;

export interface AttachmentGcConfig {
  autoEnabled: boolean;
  retentionDays: RetentionDays;
}

export const RETENTION_DAYS: readonly RetentionDays[] = [7, 30, 90, 180];
export const DEFAULT_ATTACHMENT_GC_CONFIG: AttachmentGcConfig = {
  autoEnabled: false,
  retentionDays: 30,
};

export function readAttachmentGcConfig(value: unknown): AttachmentGcConfig {
  if (typeof value !== "object" || value === null) return { ...DEFAULT_ATTACHMENT_GC_CONFIG };
  const { autoEnabled, retentionDays } = value as Record<string, unknown>;
  return {
    autoEnabled: autoEnabled === true,
    retentionDays: RETENTION_DAYS.includes(retentionDays as RetentionDays)
      ? (retentionDays as RetentionDays)
      : DEFAULT_ATTACHMENT_GC_CONFIG.retentionDays,
  };
}

/** The choice stored in the account's preferences, or the default. */
export function attachmentGcConfigOf(account: Account | undefined): AttachmentGcConfig {
  const preferences = account?.cloudPreferences;
  const stored =
    typeof preferences === "object" && preferences !== null
      ? (preferences as Record<string, unknown>).attachmentGcConfig
      : undefined;
  return readAttachmentGcConfig(stored);
}
