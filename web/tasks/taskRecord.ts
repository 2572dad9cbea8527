// Creating task records.
import type { Task } from "./taskTypes";

/** A task with every default of a new task. */
export function taskDefaults(id: string, now: string): Task {
  return {
    id,
    title: "",
    note: "",
    category: "",
    priority: 50,
    estimatedMinutes: 25,
    taskType: "schedule",
    taskCategory: "schedule",
    isCompleted: false,
    completedDates: [],
    createdAt: now,
    updatedAt: now,
  };
}

/** A new task: the defaults, each replaced by a given member. */
export function createTask(fields: Partial<Task> = {}): Task {
  const task = taskDefaults(crypto.randomUUID(), new Date().toISOString());
  for (const [member, value] of Object.entries(fields)) {
    if (value !== undefined) task[member] = value;
  }
  return task;
}
