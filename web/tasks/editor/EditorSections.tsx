// The fields of the task editor, one component per section; each writes a new form through
// the editor's setter.
import type { ReactNode } from "react";
import type { Frequency } from "../../calendar/recurrenceRule";
import { categoryFromLabel, categoryLabel } from "../../shell/localisation";
import type { TaskCopy } from "../copy/buildTaskCopy";
import { hasSharedProgress } from "../goalProgress/series";
import { dayLabel } from "../row/dateLabels";
import type { ChecklistItem, Goal, TaskStructure } from "../structure/structureTypes";
import type { Task } from "../taskTypes";
import { CustomRepeatEditor } from "./CustomRepeatEditor";
import {
  applyFrequency,
  applyRuleForFrequency,
  clearRecurrence,
  frequencyChoice,
  fromDateTimeInput,
  setAllDay,
  setTaskType,
  toDateInput,
  toDateTimeInput,
} from "./editorSections";
import { applyRuleToTask, isSimpleRule, ruleSummaryLines } from "./repeatRules";
import { isRecurring } from "../recurring";
import { DateField, DateTimeField } from "../../shell/components/dateFields";

export interface SectionProps {
  form: Task;
  /** The task as the editor opened it. */
  opened: Task;
  isNew: boolean;
  copy: TaskCopy;
  locale: string;
  disabled: boolean;
  setForm(next: Task): void;
}

export function FormField(props: { label: string; wide?: boolean; children: ReactNode }) {
  return (
    <label className={props.wide ? "tw-field tw-field-wide" : "tw-field"}>
      <span>{props.label}</span>
      {props.children}
    </label>
  );
}

/** A number text as stored: absent when emptied (optional fields), else its number. */
function optionalNumber(text: string): number | undefined {
  return text === "" ? undefined : Number(text);
}

function optionalText(text: string): string | undefined {
  return text === "" ? undefined : text;
}

/** The task with one member set, or removed when the value is absent. */
function withField<K extends string>(task: Task, key: K, value: unknown): Task {
  const next: Task = { ...task };
  if (value === undefined) delete next[key];
  else next[key] = value;
  return next;
}

function withStructureField(task: Task, key: keyof TaskStructure, value: unknown): Task {
  const structure: TaskStructure = { ...task.structure };
  if (value === undefined) delete structure[key];
  else structure[key] = value;
  return { ...task, structure };
}

function shownNumber(value: number | undefined): string | number {
  return value === undefined || Number.isNaN(value) ? "" : value;
}

const PLAIN_PURPOSES = new Set([undefined, "", "schedule", "one_time", "reminder"]);

export function TimeSection(props: SectionProps) {
  const { form, opened, isNew, copy, locale, disabled, setForm } = props;
  const reminder = form.taskType === "reminder";
  const allDay = form.calendarAllDay ?? form.recurrenceRule?.allDay === true;
  const start = form.scheduledStart ?? form.startTime;
  const end = form.scheduledEnd ?? form.endTime;
  const showDeadline =
    opened.deadline !== undefined ||
    form.deadline !== undefined ||
    (isNew ? !PLAIN_PURPOSES.has(form.taskCategory) : !reminder);
  const setPair =
    (first: "scheduledStart" | "scheduledEnd", second: "startTime" | "endTime") =>
    (value: string | undefined) =>
      setForm(withField(withField(form, first, value), second, value));
  const setStart = setPair("scheduledStart", "startTime");
  const setEnd = setPair("scheduledEnd", "endTime");
  return (
    <>
      <div className="tw-segmented" role="group" aria-label={copy.taskType}>
        <button
          type="button"
          aria-pressed={!reminder}
          disabled={disabled}
          onClick={() => setForm(setTaskType(form, "schedule"))}
        >
          {copy.schedule}
        </button>
        <button
          type="button"
          aria-pressed={reminder}
          disabled={disabled}
          onClick={() => setForm(setTaskType(form, "reminder"))}
        >
          {copy.reminder}
        </button>
      </div>
      {reminder ? (
        <FormField label={copy.reminderAt} wide>
          <DateTimeField
            locale={locale}
            name="reminderAt"
            aria-label={copy.reminderAt}
            value={toDateTimeInput(form.reminderAt)}
            disabled={disabled}
            onChange={(value) => setForm(withField(form, "reminderAt", fromDateTimeInput(value)))}
          />
        </FormField>
      ) : allDay ? (
        <>
          <FormField label={copy.start}>
            <DateField
              locale={locale}
              name="start"
              value={toDateInput(start)}
              disabled={disabled}
              onChange={(value) => setStart(optionalText(value))}
            />
          </FormField>
          <FormField label={copy.end}>
            <DateField
              locale={locale}
              name="end"
              min={toDateInput(start) || undefined}
              value={toDateInput(end)}
              disabled={disabled}
              onChange={(value) => setEnd(optionalText(value))}
            />
          </FormField>
        </>
      ) : (
        <>
          <FormField label={copy.start}>
            <DateTimeField
              locale={locale}
              name="start"
              aria-label={copy.start}
              value={toDateTimeInput(start)}
              disabled={disabled}
              onChange={(value) => setStart(fromDateTimeInput(value))}
            />
          </FormField>
          <FormField label={copy.end}>
            <DateTimeField
              locale={locale}
              name="end"
              aria-label={copy.end}
              value={toDateTimeInput(end)}
              disabled={disabled}
              onChange={(value) => setEnd(fromDateTimeInput(value))}
            />
          </FormField>
        </>
      )}
      {showDeadline && (
        <FormField label={copy.deadline}>
          <DateTimeField
            locale={locale}
            name="deadline"
            aria-label={copy.deadline}
            value={toDateTimeInput(form.deadline)}
            disabled={disabled}
            onChange={(value) => setForm(withField(form, "deadline", fromDateTimeInput(value)))}
          />
        </FormField>
      )}
      <FormField label={copy.lead}>
        <input
          type="number"
          name="lead"
          min={0}
          max={10080}
          value={shownNumber(form.notificationLeadMinutes)}
          disabled={disabled}
          onChange={(event) =>
            setForm(withField(form, "notificationLeadMinutes", optionalNumber(event.target.value)))
          }
        />
      </FormField>
      {!reminder && (
        <div className="tw-check-row">
          <label>
            <input
              type="checkbox"
              name="allDay"
              checked={allDay}
              disabled={disabled}
              onChange={(event) => setForm(setAllDay(form, event.target.checked))}
            />
            {copy.allDay}
          </label>
          <label>
            <input
              type="checkbox"
              checked={form.notificationNotifyAtEnd !== false}
              disabled={disabled}
              onChange={(event) =>
                setForm({ ...form, notificationNotifyAtEnd: event.target.checked })
              }
            />
            {copy.notifyEnd}
          </label>
        </div>
      )}
    </>
  );
}

export interface RepeatSectionProps extends SectionProps {
  locked: boolean;
  onInputError(message: string): void;
  /** Asks before a change that removes every change made to single occurrences. */
  confirmClearRecurrence(): boolean;
}

function hasOccurrenceChanges(task: Task): boolean {
  const state = task.recurrenceState;
  if (!state) return false;
  const exceptions = state.exceptions && typeof state.exceptions === "object";
  return (
    (exceptions && Object.keys(state.exceptions).length > 0) ||
    (Array.isArray(state.revisions) && state.revisions.length > 0)
  );
}

export function RepeatSection(props: RepeatSectionProps) {
  const { form, copy, locale, setForm, locked, onInputError, confirmClearRecurrence } = props;
  const disabled = props.disabled || locked;
  const rule = form.recurrenceRule;
  const choose = (value: string) => {
    if (value === "") {
      if (hasOccurrenceChanges(form) && !confirmClearRecurrence()) return;
      setForm(clearRecurrence(form));
    } else if (value === "custom") {
      if (!rule) setForm(applyRuleForFrequency(form, form.recurrenceFrequency ?? "daily"));
    } else {
      setForm(applyFrequency(form, value as Frequency));
    }
  };
  const frequency = form.recurrenceFrequency;
  const lockHint = locked ? <p className="tw-hint">{copy.scopeHint}</p> : null;
  return (
    <>
      <FormField label={copy.frequency}>
        <select
          name="frequency"
          value={frequencyChoice(form)}
          disabled={disabled}
          onChange={(event) => choose(event.target.value)}
        >
          <option value="">{copy.noRepeat}</option>
          <option value="daily">{copy.daily}</option>
          <option value="weekly">{copy.weekly}</option>
          <option value="monthly">{copy.monthly}</option>
          <option value="yearly">{copy.yearly}</option>
          <option value="custom">{copy.customRepeat}</option>
        </select>
      </FormField>
      {rule && isSimpleRule(rule) ? (
        <CustomRepeatEditor
          value={rule}
          copy={copy}
          locale={locale}
          disabled={disabled}
          onChange={(next) => setForm(applyRuleToTask(form, next))}
          onInputError={onInputError}
        />
      ) : rule ? (
        <div className="tw-rule-preserved">
          <p>{copy.customPreserved}</p>
          {ruleSummaryLines(rule, copy, locale).map((line, index) => (
            <p key={index}>{line}</p>
          ))}
          <p>
            {`${copy.repeatStart}: ${dayLabel((form.recurrenceStartDate ?? rule.dtstart).slice(0, 10), locale)}`}
            {form.recurrenceEndDate
              ? ` · ${copy.repeatEnd}: ${dayLabel(form.recurrenceEndDate.slice(0, 10), locale)}`
              : ""}
          </p>
          {rule.timeZone && <p>{copy.customSourceZone.replace("{zone}", rule.timeZone)}</p>}
          <button
            type="button"
            disabled={disabled}
            onClick={() => setForm(applyRuleForFrequency(form, rule.rules[0].frequency))}
          >
            {copy.customReplace}
          </button>
        </div>
      ) : frequency ? (
        <>
          <FormField label={copy.repeatStart}>
            <DateField
              locale={locale}
              value={form.recurrenceStartDate ?? ""}
              disabled={disabled}
              onChange={(value) =>
                setForm(withField(form, "recurrenceStartDate", optionalText(value)))
              }
            />
          </FormField>
          <FormField label={copy.repeatEnd}>
            <DateField
              locale={locale}
              min={form.recurrenceStartDate}
              value={form.recurrenceEndDate ?? ""}
              disabled={disabled}
              onChange={(value) =>
                setForm(withField(form, "recurrenceEndDate", optionalText(value)))
              }
            />
          </FormField>
          {frequency === "weekly" && (
            <div className="tw-toggle-row" role="group" aria-label={copy.weekly}>
              {copy.weekdayNames.map((name, day) => {
                const days = form.recurringDays ?? [];
                return (
                  <button
                    key={day}
                    type="button"
                    aria-pressed={days.includes(day)}
                    disabled={disabled}
                    onClick={() =>
                      setForm({
                        ...form,
                        recurringDays: days.includes(day)
                          ? days.filter((entry) => entry !== day)
                          : [...days, day],
                      })
                    }
                  >
                    {name}
                  </button>
                );
              })}
            </div>
          )}
          {(frequency === "monthly" || frequency === "yearly") && (
            <>
              {frequency === "yearly" && (
                <FormField label={copy.yearMonth}>
                  <input
                    type="number"
                    min={1}
                    max={12}
                    value={shownNumber(form.yearlyMonth ?? 1)}
                    disabled={disabled}
                    onChange={(event) =>
                      setForm({ ...form, yearlyMonth: Number(event.target.value || Number.NaN) })
                    }
                  />
                </FormField>
              )}
              <FormField label={frequency === "monthly" ? copy.monthDay : copy.yearDay}>
                <input
                  type="number"
                  min={1}
                  max={31}
                  value={shownNumber(
                    (frequency === "monthly" ? form.monthlyDay : form.yearlyDay) ?? 1,
                  )}
                  disabled={disabled}
                  onChange={(event) =>
                    setForm({
                      ...form,
                      [frequency === "monthly" ? "monthlyDay" : "yearlyDay"]: Number(
                        event.target.value || Number.NaN,
                      ),
                    })
                  }
                />
              </FormField>
              <p className="tw-hint">{copy.recurrenceHint}</p>
            </>
          )}
        </>
      ) : null}
      {lockHint}
    </>
  );
}

export interface CategorySectionProps extends SectionProps {
  categories: readonly string[];
  categoryParents: Readonly<Record<string, string>>;
}

export function categoryOptionLabel(
  name: string,
  parents: Readonly<Record<string, string>>,
  locale: string,
): string {
  const own = categoryLabel(locale, name);
  const parent = parents[name];
  return parent ? `${categoryLabel(locale, parent)} / ${own}` : own;
}

export function CategorySection(props: CategorySectionProps) {
  const { form, locale, disabled, setForm, copy, categories, categoryParents } = props;
  const listId = `tw-categories-${form.id}`;
  return (
    <FormField label={copy.category} wide>
      <input
        type="text"
        name="category"
        list={listId}
        value={categoryLabel(locale, form.category ?? "")}
        disabled={disabled}
        onChange={(event) =>
          setForm({ ...form, category: categoryFromLabel(locale, event.target.value) })
        }
      />
      <datalist id={listId}>
        {categories.map((name) => (
          <option key={name} value={categoryLabel(locale, name)}>
            {categoryOptionLabel(name, categoryParents, locale)}
          </option>
        ))}
      </datalist>
    </FormField>
  );
}

export function newChecklistItem(): ChecklistItem {
  return { id: crypto.randomUUID(), title: "", isCompleted: false, source: "input" };
}

export function withItems(task: Task, items: ChecklistItem[]): Task {
  return { ...task, structure: { ...task.structure, items } };
}

export function ChecklistSection({ form, copy, disabled, setForm }: SectionProps) {
  const items = form.structure?.items ?? [];
  const change = (index: number, patch: Partial<ChecklistItem>) => {
    const next = items.map((item, position) => {
      if (position !== index) return item;
      const updated: ChecklistItem = { ...item, ...patch };
      for (const key of Object.keys(patch) as (keyof ChecklistItem)[]) {
        if (patch[key] === undefined) delete updated[key];
      }
      return updated;
    });
    setForm(withItems(form, next));
  };
  return (
    <>
      {items.map((item, index) => (
        <div className="tw-checklist-row" key={item.id}>
          <input
            type="checkbox"
            aria-label={`${copy.complete}: ${item.title}`}
            checked={item.isCompleted}
            disabled={disabled}
            onChange={(event) => change(index, { isCompleted: event.target.checked })}
          />
          <input
            type="text"
            aria-label={`${copy.item} ${index + 1}`}
            value={item.title}
            disabled={disabled}
            onChange={(event) => change(index, { title: event.target.value })}
          />
          <input
            type="number"
            aria-label={copy.quantity}
            placeholder={copy.quantity}
            min={0.001}
            step="any"
            value={shownNumber(item.quantity)}
            disabled={disabled}
            onChange={(event) => change(index, { quantity: optionalNumber(event.target.value) })}
          />
          <input
            type="text"
            aria-label={copy.unit}
            placeholder={copy.unit}
            value={item.unit ?? ""}
            disabled={disabled}
            onChange={(event) => change(index, { unit: optionalText(event.target.value) })}
          />
          <button
            type="button"
            aria-label={`${copy.removeItem}: ${item.title}`}
            disabled={disabled}
            onClick={() =>
              setForm(
                withItems(
                  form,
                  items.filter((_, at) => at !== index),
                ),
              )
            }
          >
            ×
          </button>
        </div>
      ))}
      <button
        type="button"
        disabled={disabled}
        onClick={() => setForm(withItems(form, [...items, newChecklistItem()]))}
      >
        {copy.addItem}
      </button>
    </>
  );
}

export function NumberStepper(props: {
  label: string;
  value: number | undefined;
  percent?: boolean;
  disabled: boolean;
  copy: TaskCopy;
  onChange(value: number | undefined): void;
}) {
  const { label, value, percent, disabled, copy, onChange } = props;
  const step = (delta: number) => {
    let next = Math.round(((value ?? 0) + delta) * 100) / 100;
    if (percent) next = Math.min(100, Math.max(0, next));
    onChange(next);
  };
  const current = value ?? 0;
  return (
    <FormField label={label}>
      <span className="tw-stepper">
        <button
          type="button"
          aria-label={copy.decreaseOne}
          disabled={disabled || (percent && current <= 0)}
          onClick={() => step(-1)}
        >
          −
        </button>
        <input
          type="number"
          min={percent ? 0 : undefined}
          max={percent ? 100 : undefined}
          step="any"
          value={shownNumber(value)}
          disabled={disabled}
          onChange={(event) => onChange(optionalNumber(event.target.value))}
        />
        <button
          type="button"
          aria-label={copy.increaseOne}
          disabled={disabled || (percent && current >= 100)}
          onClick={() => step(1)}
        >
          +
        </button>
      </span>
    </FormField>
  );
}

export function withGoalField(task: Task, key: keyof Goal, value: unknown): Task {
  const goal: Goal = { ...(task.structure?.goal as Goal) };
  if (value === undefined) delete goal[key];
  else (goal as unknown as Record<string, unknown>)[key] = value;
  return { ...task, structure: { ...task.structure, goal } };
}

export function addGoal(task: Task): Task {
  return { ...task, structure: { ...task.structure, goal: { target: "" } } };
}

export interface GoalSectionProps extends SectionProps {
  openingDay: string;
  logDate: string;
  setLogDate(day: string): void;
}

/** Whether the goal section offers a log date: an existing goal with one shared progress. */
export function showsLogDate(isNew: boolean, opened: Task): boolean {
  return (
    !isNew &&
    opened.structure?.goal !== undefined &&
    (!isRecurring(opened) || hasSharedProgress(opened))
  );
}

export function GoalSection(props: GoalSectionProps) {
  const { form, opened, isNew, copy, locale, disabled, setForm, openingDay, logDate, setLogDate } =
    props;
  const goal = form.structure?.goal;
  if (!goal) {
    return (
      <button type="button" disabled={disabled} onClick={() => setForm(addGoal(form))}>
        {copy.noGoal}
      </button>
    );
  }
  const set = (key: keyof Goal, value: unknown) => setForm(withGoalField(form, key, value));
  return (
    <>
      <FormField label={copy.goalTarget} wide>
        <input
          type="text"
          value={goal.target}
          disabled={disabled}
          onChange={(event) => set("target", event.target.value)}
        />
      </FormField>
      <FormField label={copy.goalDate}>
        <DateField
          locale={locale}
          value={goal.targetDate ?? ""}
          disabled={disabled}
          onChange={(value) => set("targetDate", optionalText(value))}
        />
      </FormField>
      <FormField label={copy.targetValue}>
        <input
          type="number"
          step="any"
          value={shownNumber(goal.targetValue)}
          disabled={disabled}
          onChange={(event) => set("targetValue", optionalNumber(event.target.value))}
        />
      </FormField>
      {goal.targetValue === undefined ? (
        <NumberStepper
          label={copy.manualProgress}
          value={goal.progress}
          percent
          disabled={disabled}
          copy={copy}
          onChange={(value) => set("progress", value)}
        />
      ) : (
        <>
          <FormField label={copy.startValue}>
            <input
              type="number"
              step="any"
              value={shownNumber(goal.startValue)}
              disabled={disabled}
              onChange={(event) => set("startValue", optionalNumber(event.target.value))}
            />
          </FormField>
          <NumberStepper
            label={copy.currentValue}
            value={goal.currentValue}
            disabled={disabled}
            copy={copy}
            onChange={(value) => set("currentValue", value)}
          />
          <FormField label={copy.unit}>
            <input
              type="text"
              value={goal.unit ?? ""}
              disabled={disabled}
              onChange={(event) => set("unit", optionalText(event.target.value))}
            />
          </FormField>
        </>
      )}
      {showsLogDate(isNew, opened) && (
        <FormField label={copy.recordDate}>
          <DateField
            locale={locale}
            max={openingDay}
            value={logDate}
            disabled={disabled}
            onChange={(value) => {
              const day = value;
              setLogDate(day === "" || day > openingDay ? openingDay : day);
            }}
          />
        </FormField>
      )}
      <button
        type="button"
        className="tw-text-button"
        disabled={disabled}
        onClick={() => setForm(withStructureField(form, "goal", undefined))}
      >
        {copy.removeGoal}
      </button>
    </>
  );
}

export function LocationSection({ form, copy, disabled, setForm }: SectionProps) {
  return (
    <FormField label={copy.location} wide>
      <input
        type="text"
        name="location"
        value={form.location ?? ""}
        disabled={disabled}
        onChange={(event) => setForm(withField(form, "location", optionalText(event.target.value)))}
      />
    </FormField>
  );
}

export function NoteSection({ form, copy, disabled, setForm }: SectionProps) {
  return (
    <FormField label={copy.note} wide>
      <textarea
        name="note"
        rows={4}
        value={form.note ?? ""}
        disabled={disabled}
        onChange={(event) => setForm({ ...form, note: event.target.value })}
      />
    </FormField>
  );
}

export function EffortSection({ form, copy, disabled, setForm }: SectionProps) {
  return (
    <>
      <FormField label={copy.estimate}>
        <input
          type="number"
          name="estimatedMinutes"
          min={0}
          max={10080}
          value={shownNumber(form.estimatedMinutes)}
          disabled={disabled}
          onChange={(event) =>
            setForm({ ...form, estimatedMinutes: Number(event.target.value || Number.NaN) })
          }
        />
      </FormField>
      <FormField label={`${copy.priority} · ${form.priority}`}>
        <input
          type="range"
          min={0}
          max={100}
          step={1}
          value={Number.isFinite(form.priority) ? form.priority : 50}
          disabled={disabled}
          onChange={(event) => setForm({ ...form, priority: Number(event.target.value) })}
        />
      </FormField>
    </>
  );
}

const PURPOSES: [string, keyof TaskCopy][] = [
  ["one_time", "purposeOneTime"],
  ["recurring", "purposeRecurring"],
  ["habit", "purposeHabit"],
  ["schedule", "schedule"],
  ["reminder", "reminder"],
  ["list", "purposeList"],
  ["other", "purposeOther"],
];

const TEMPLATES: [string, keyof TaskCopy][] = [
  ["general", "templateGeneral"],
  ["class", "templateClass"],
  ["project", "templateProject"],
  ["shopping", "templateShopping"],
  ["appointment", "templateAppointment"],
  ["routine", "templateRoutine"],
];

export function MoreSection({ form, copy, disabled, setForm }: SectionProps) {
  const structure = form.structure;
  return (
    <>
      <FormField label={copy.taskPurpose}>
        <select
          value={form.taskCategory || "schedule"}
          disabled={disabled}
          onChange={(event) => setForm({ ...form, taskCategory: event.target.value })}
        >
          {PURPOSES.map(([value, key]) => (
            <option key={value} value={value}>
              {copy[key] as string}
            </option>
          ))}
        </select>
      </FormField>
      <FormField label={copy.taskTemplate}>
        <select
          value={form.template ?? "general"}
          disabled={disabled}
          onChange={(event) => setForm({ ...form, template: event.target.value })}
        >
          {TEMPLATES.map(([value, key]) => (
            <option key={value} value={value}>
              {copy[key] as string}
            </option>
          ))}
        </select>
      </FormField>
      {form.taskCategory === "habit" && (
        <>
          <FormField label={copy.habitMetric}>
            <input
              type="text"
              maxLength={200}
              value={form.habitMetric ?? ""}
              disabled={disabled}
              onChange={(event) =>
                setForm(withField(form, "habitMetric", optionalText(event.target.value)))
              }
            />
          </FormField>
          <FormField label={copy.habitDuration}>
            <input
              type="number"
              min={1}
              max={36500}
              value={shownNumber(form.habitDurationDays)}
              disabled={disabled}
              onChange={(event) =>
                setForm(withField(form, "habitDurationDays", optionalNumber(event.target.value)))
              }
            />
          </FormField>
        </>
      )}
      <FormField label={copy.waiting}>
        <input
          type="text"
          value={structure?.waitingFor ?? ""}
          disabled={disabled}
          onChange={(event) =>
            setForm(withStructureField(form, "waitingFor", optionalText(event.target.value)))
          }
        />
      </FormField>
      <FormField label={copy.waitingWhat}>
        <input
          type="text"
          value={structure?.waitingWhat ?? ""}
          disabled={disabled}
          onChange={(event) =>
            setForm(withStructureField(form, "waitingWhat", optionalText(event.target.value)))
          }
        />
      </FormField>
      <FormField label={copy.weeklyTarget}>
        <input
          type="number"
          min={1}
          max={100}
          value={shownNumber(structure?.periodTarget?.count)}
          disabled={disabled}
          onChange={(event) => {
            const count = optionalNumber(event.target.value);
            setForm(
              withStructureField(
                form,
                "periodTarget",
                count === undefined
                  ? undefined
                  : { ...structure?.periodTarget, period: "week", count },
              ),
            );
          }}
        />
      </FormField>
      <FormField label={copy.timeframe}>
        <input
          type="text"
          value={structure?.timeframe ?? ""}
          disabled={disabled}
          onChange={(event) =>
            setForm(withStructureField(form, "timeframe", optionalText(event.target.value)))
          }
        />
      </FormField>
    </>
  );
}
