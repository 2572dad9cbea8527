// How proposed tasks meet the editor's form: one proposal filling the form, and picked
// proposals prepared for saving.
import { defaultedFields, type DefaultableField } from "../../cloud/defaultedFields";
import type { TaskCopy } from "../copy/buildTaskCopy";
import { filledSections, type EditorSection } from "../editor/editorSections";
import { fillGoalTarget, normalizeTypeFields, validateTaskForm } from "../editor/taskForm";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";

/**
 * A proposal without a goal, captured into a form that has one, becomes a goal: its own
 * structure with the form's goal, whose outcome is left empty for the title to fill.
 */
export function keepGoalShape(form: Task, proposal: Task): Task {
  const goal = form.structure?.goal;
  if (!goal || proposal.structure?.goal) return proposal;
  return {
    ...proposal,
    structure: {
      ...proposal.structure,
      kind: proposal.structure?.kind ?? "goal",
      goal: { ...goal, target: "" },
    },
  };
}

const FORM_OWNED = ["id", "createdAt", "updatedAt", "attachments"] as const;

function setOrDrop(task: Task, key: string, value: unknown): void {
  if (value === undefined) delete task[key];
  else task[key] = value;
}

/**
 * The form filled from one proposal: the proposal's fields, except that a field the service
 * left to its default keeps what the form already has; the form keeps its identity,
 * timestamps and attachments, and its goal shape.
 */
export function applyCapturedTask(
  form: Task,
  proposal: Task,
  defaulted: ReadonlySet<DefaultableField> = defaultedFields(proposal),
): Task {
  const next: Task = { ...proposal };
  for (const field of defaulted) {
    if (form[field] !== undefined) setOrDrop(next, field, form[field]);
  }
  for (const field of FORM_OWNED) setOrDrop(next, field, form[field]);
  setOrDrop(next, "structure", keepGoalShape(form, proposal).structure ?? form.structure);
  return next;
}

/** The sections a proposal fills, not counting the defaults the service put in. */
export function proposalSections(
  proposal: Task,
  defaulted: ReadonlySet<DefaultableField> = defaultedFields(proposal),
): EditorSection[] {
  const blank = createTask();
  const shown: Task = { ...proposal };
  for (const field of defaulted) setOrDrop(shown, field, blank[field]);
  return filledSections(shown);
}

/** A picked candidate as it is saved: shaped like the task as opened and cleaned by type. */
export function prepareCandidate(opened: Task, candidate: Task): Task {
  const shaped = keepGoalShape(opened, candidate);
  const notified: Task = {
    ...shaped,
    notificationNotifyAtEnd: candidate.notificationNotifyAtEnd ?? false,
  };
  return normalizeTypeFields(fillGoalTarget(notified), candidate, true);
}

/**
 * The picked candidates in list order, prepared for saving, or the first validation
 * message when one of them may not be saved.
 */
export function preparePicked(
  opened: Task,
  candidates: readonly Task[],
  picked: ReadonlySet<string>,
  copy: TaskCopy,
): { tasks: Task[] } | { problem: string } {
  const tasks: Task[] = [];
  for (const candidate of candidates) {
    if (!picked.has(candidate.id)) continue;
    const prepared = prepareCandidate(opened, candidate);
    const problem = validateTaskForm(prepared, opened, copy);
    if (problem) return { problem };
    tasks.push(prepared);
  }
  return { tasks };
}
