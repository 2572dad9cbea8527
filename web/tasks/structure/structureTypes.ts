// The canonical form of a task's `structure` member.
import type { TaskAttachment } from "../taskAttachment";

export interface CompletionEntry {
  revision: number;
  operationId: string;
  isCompleted: boolean;
}

export interface ActorEntry extends CompletionEntry {
  taskId: string;
}

/** Mergeable completion register of one goal step, shared across people and devices. */
export interface CompletionState {
  version: 1;
  reset: CompletionEntry;
  actors: ActorEntry[];
}

/** Day key → checklist item id → register. */
export type GoalStepOccurrences = Record<string, Record<string, CompletionState>>;

export interface RunningFocus {
  startedAt: string;
  endsAt?: string;
  timerChangedAt?: string;
  pausedAt?: string;
  pausedDurationMs?: number;
}

export interface FocusSession {
  startedAt: string;
  endedAt: string;
}

export interface ChecklistItem {
  id: string;
  title: string;
  quantity?: number;
  unit?: string;
  isCompleted: boolean;
  source: "input" | "suggestion";
  focus?: RunningFocus;
  completionTaskId?: string;
  completionTaskIds?: string[];
  completionState?: CompletionState;
}

export interface ProgressSnapshot {
  value?: number;
  targetValue?: number;
  percent?: number;
  completedItems?: number;
  totalItems?: number;
  unit?: string;
}

export interface ProgressEntry {
  id: string;
  recordedAt: string;
  before: ProgressSnapshot;
  after: ProgressSnapshot;
}

export interface Goal {
  target: string;
  targetValue?: number;
  unit?: string;
  startValue?: number;
  currentValue?: number;
  progress?: number;
  targetDate?: string;
  progressHistory?: ProgressEntry[];
  updatedBy?: string;
  recurrenceProgress?: "each";
}

export interface ParcelInfo {
  codes: string[];
  station?: string;
  source?: string;
  origin?: "clipboard" | "shortcut" | "share" | "notification" | "manual";
  until?: string;
}

export interface PaymentInfo {
  amount: string;
  currency?: string;
  direction?: "income";
}

export interface PeriodCompletion {
  id: string;
  completedAt: string;
}

export interface PeriodTarget {
  period: "week";
  count: number;
  completions?: PeriodCompletion[];
}

export interface CheckInEntry {
  id: string;
  at: string;
  recordedAt?: string;
  editedAt?: string;
  independentCompletion?: true;
}

export interface CheckInArchive {
  before: string;
  lastAt?: string;
  count: number;
  days: Record<string, number>;
}

export interface CheckInJournal {
  enabled: true;
  removed?: string[];
  archived?: CheckInArchive;
  entries: CheckInEntry[];
  attachments?: TaskAttachment[];
}

export interface TaskStructure {
  goalStepLink?: { goalId: string; itemId: string };
  goalStepOccurrences?: GoalStepOccurrences;
  alarm?: { enabled: boolean };
  kind?: "checklist" | "project" | "goal" | "waiting";
  items?: ChecklistItem[];
  goal?: Goal;
  waitingFor?: string;
  waitingWhat?: string;
  waitingNudge?: { days: number; since: string };
  importantReminders?: { enabled: boolean };
  fixedDeadlineAt?: string;
  repeatReminder?: { minutes: 10 | 60 };
  timeframe?: string;
  parcel?: ParcelInfo;
  memo?: { enabled: boolean };
  checkIns?: CheckInJournal;
  dailyTimes?: { times: string[] };
  focus?: RunningFocus;
  focusHistory?: FocusSession[];
  completionTimes?: Record<string, string>;
  payment?: PaymentInfo;
  periodTarget?: PeriodTarget;
  [member: string]: unknown;
}
