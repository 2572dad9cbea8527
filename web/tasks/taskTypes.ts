// The task record and the parts of it that a recurring series may override per day.
import type { RecurrenceRule } from "../calendar/recurrence";
import type { TaskStructure } from "./structure/structureTypes";
import type { TaskAttachment } from "./taskAttachment";

export type { TaskAttachment };

export type TaskType = "once" | "schedule" | "reminder";

/** The members that one occurrence or one stretch of a recurring series may override. */
export const TASK_SNAPSHOT_KEYS = [
  "title",
  "note",
  "category",
  "priority",
  "estimatedMinutes",
  "taskType",
  "taskCategory",
  "startTime",
  "endTime",
  "scheduledStart",
  "scheduledEnd",
  "deadline",
  "reminderAt",
  "recurrenceFrequency",
  "recurrenceRule",
  "recurrenceStartDate",
  "recurrenceEndDate",
  "recurringDays",
  "monthlyDay",
  "yearlyMonth",
  "yearlyDay",
  "notificationLeadMinutes",
  "location",
  "calendarAllDay",
  "template",
  "notificationNotifyAtEnd",
  "shoppingItems",
  "structure",
  "attachments",
] as const;

export type TaskSnapshotKey = (typeof TASK_SNAPSHOT_KEYS)[number];

export type TaskSnapshot = Partial<Pick<Task, TaskSnapshotKey>>;

export interface RecurrenceException {
  cancelled?: boolean;
  task?: TaskSnapshot;
  [member: string]: unknown;
}

export interface RecurrenceRevision {
  from: string;
  task: TaskSnapshot;
  stopped?: boolean;
  [member: string]: unknown;
}

/** Per-day exceptions and dated revisions of a recurring series. */
export interface RecurrenceState {
  exceptions: Record<string, RecurrenceException>;
  revisions: RecurrenceRevision[];
  [member: string]: unknown;
}

export interface Task {
  id: string;
  title: string;
  note: string;
  category: string;
  priority: number;
  estimatedMinutes: number;
  taskType: TaskType;
  taskCategory: string;
  isCompleted: boolean;
  completedDates: string[];
  createdAt: string;
  updatedAt?: string;
  archivedAt?: string;
  deadline?: string;
  startTime?: string;
  endTime?: string;
  scheduledStart?: string;
  scheduledEnd?: string;
  reminderAt?: string;
  calendarAllDay?: boolean;
  recurrenceStartDate?: string;
  recurrenceEndDate?: string;
  recurrenceFrequency?: "daily" | "weekly" | "monthly" | "yearly";
  recurringDays?: number[];
  monthlyDay?: number;
  yearlyMonth?: number;
  yearlyDay?: number;
  recurrenceRule?: RecurrenceRule;
  recurrenceState?: RecurrenceState;
  notificationLeadMinutes?: number;
  notificationNotifyAtEnd?: boolean;
  location?: string;
  template?: string;
  shoppingItems?: string[];
  progress?: number;
  habitDurationDays?: number;
  habitMetric?: string;
  checkIns?: string[];
  dailyTargetCount?: number;
  structure?: TaskStructure;
  attachments?: TaskAttachment[];
  assignmentId?: string;
  /** Members of the phone app and the cloud travel unchanged. */
  [member: string]: unknown;
}
