// The version-2 workspace document: one account record per owner, the focus timer, settings.
import type { Chat } from "./chatTypes";
import type { PeriodLog, PeriodSettings } from "../calendar/dayMath";
import type { BackupJournal } from "../cloud/backupJournal";
import type { Task } from "./taskTypes";

export interface AssistantPermissions {
  add: boolean;
  edit: boolean;
  complete: boolean;
  delete: boolean;
  confirm: boolean;
}

export interface WorkspaceSettings {
  locale: string;
  theme: "light" | "dark" | "system";
  cloudSyncEnabled: boolean;
  aiConsent: boolean;
  notifications: boolean;
  alwaysOnTop: boolean;
  assistantPermissions: AssistantPermissions;
  dorvoModel?: "flash" | "pro";
}

export interface MoodEntry {
  id: string;
  day: string;
  mood: string;
  note: string;
  createdAt: string;
  [member: string]: unknown;
}

/** One owner's record. Members it does not name are kept as they are. */
export interface Account {
  tasks: Task[];
  /** Tombstones: task id → time of deletion. */
  deleted: Record<string, string>;
  chats: Chat[];
  moodEntries: MoodEntry[];
  moodDeleted?: unknown;
  quarantinedTasks?: unknown[];
  quarantinedChats?: unknown[];
  chatRepairKeys?: string[];
  aiConsent?: boolean;
  cloudSyncEnabled?: boolean;
  assistantPermissions?: AssistantPermissions;
  calendarLunarDates?: boolean;
  periodLog?: PeriodLog;
  periodSettings?: PeriodSettings;
  periodSectionHidden?: boolean;
  accountBackup?: BackupJournal;
  /**
   * The user's own key for the outside AI service, as earlier versions stored it. It is only
   * read from stored documents so that they still load; nothing writes a key here any more.
   */
  readonly ownDeepSeekKey?: string;
  [member: string]: unknown;
}

export interface FocusTimer {
  owner: string;
  taskId: string;
  durationMs: number;
  remainingMs: number;
  /** The end in milliseconds since the epoch while running, null while paused. */
  endsAt: number | null;
  occurrenceDay?: string;
}

export interface Workspace {
  version: 2;
  owner: string;
  accounts: Record<string, Account>;
  timer: FocusTimer | null;
  settings: WorkspaceSettings;
}
