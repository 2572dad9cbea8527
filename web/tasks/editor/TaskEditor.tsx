// The form in which the user creates and changes a task or a goal, shown as a dialog or as
// an inspector beside the task list. It keeps a private copy of the task, checks it, and
// hands it to the host with the edit scope of a recurring task.
import { Trash2, X } from "lucide-react";
import {
  useCallback,
  useEffect,
  useId,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type FormEvent,
  type KeyboardEvent,
  type ReactNode,
} from "react";
import { usePinnedTasks } from "../../attachments/pinnedTasks";
import { isAbortError } from "../../shell/abortError";
import { PressButton } from "../../shell/components/PressButton";
import { applyCapturedTask, proposalSections } from "../capture/capturedTask";
import { CaptureButtons, CaptureLines } from "../capture/CaptureControls";
import { CaptureReview } from "../capture/CaptureReview";
import type { TaskCapture } from "../capture/taskCapture";
import { useCaptureSession } from "../capture/useCaptureSession";
import type { TaskCopy } from "../copy/buildTaskCopy";
import { dayKey } from "../dates";
import type { EditScope } from "../edits/accountTasks";
import type { SaveOptions } from "../edits/saveTask";
import { isCompletedOn } from "../occurrences/taskDays";
import { projectOccurrence } from "../occurrences/project";
import { isRecurring } from "../recurring";
import type { Task } from "../taskTypes";
import { isGoalTask } from "../todayQueries";
import {
  EDITOR_SECTIONS,
  SECTION_HEADINGS,
  filledSections,
  type EditorSection,
} from "./editorSections";
import {
  CategorySection,
  ChecklistSection,
  EffortSection,
  GoalSection,
  LocationSection,
  MoreSection,
  NoteSection,
  RepeatSection,
  TimeSection,
  addGoal,
  newChecklistItem,
  showsLogDate,
  withItems,
} from "./EditorSections";
import { SECTION_ICONS } from "./sectionIcons";
import type { TaskDraft } from "./taskDraft";
import {
  alignNewRule,
  dropBlankItems,
  fillGoalTarget,
  normalizeTypeFields,
  progressRecordedAt,
  rewriteForScope,
  validateTaskForm,
} from "./taskForm";
import "./taskEditor.css";

export interface TaskEditorProps {
  task: Task;
  seriesTask?: Task;
  date?: string;
  isNew?: boolean;
  modal?: boolean;
  copy: TaskCopy;
  locale?: string;
  /** Capture from voice, photo and text; hosts pass it only for new tasks. */
  capture?: TaskCapture;
  categories?: readonly string[];
  categoryParents?: Readonly<Record<string, string>>;
  initialDraft?: TaskDraft;
  incomingDraft?: TaskDraft;
  onDraftChange?(draft: TaskDraft | null): void;
  onClose(): void;
  onSave(task: Task, scope?: EditScope, date?: string, options?: SaveOptions): Promise<void>;
  onDelete(task: Task, scope?: EditScope, date?: string): Promise<void>;
  onToggle?(task: Task, date?: string): void;
  onFocus?(task: Task): void;
  renderExtras?(task: Task, setTask: (task: Task) => void): ReactNode;
  /** Sharing the stored task with a friend, under the form. */
  renderShare?(task: Task): ReactNode;
  /** Asks the user to confirm a change; the window's own confirm panel by default. */
  confirm?(text: string): boolean;
}

type Panel = "none" | "discard" | "delete";

function clone<T>(value: T): T {
  return structuredClone(value);
}

/** The question asked before "Does not repeat" drops every change made to single days. */
export function clearRepeatQuestion(locale: string): string {
  const lower = locale.toLowerCase();
  if (lower.startsWith("zh-cn") || lower.startsWith("zh-sg")) {
    return "要移除重复规则，以及对单次项目所做的所有更改吗？";
  }
  if (lower.startsWith("zh")) return "要移除重複規則，以及對單次項目所做的所有變更嗎？";
  return "Remove the repeat rule and every change made to single occurrences?";
}

const FOCUSABLE = 'button, input, select, textarea, [tabindex="0"]';

function focusableIn(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(
    (element) =>
      !(element as HTMLButtonElement).disabled &&
      !element.hidden &&
      element.closest("[aria-hidden='true'],[hidden]") === null,
  );
}

function formFields(root: HTMLElement): HTMLElement[] {
  const form = root.querySelector("form");
  return form ? Array.from(form.querySelectorAll<HTMLElement>("input, select, textarea")) : [];
}

function firstEnabled(root: Element | null, selector: string): HTMLElement | null {
  if (!root) return null;
  return (
    Array.from(root.querySelectorAll<HTMLElement>(selector)).find(
      (element) => !(element as HTMLInputElement).disabled,
    ) ?? null
  );
}

/** Makes everything outside the element's ancestor chain inert; answers the undo. */
function inertOutside(element: HTMLElement): () => void {
  const changed: [HTMLElement, boolean][] = [];
  let node: HTMLElement | null = element;
  while (node && node !== document.body) {
    const parent: HTMLElement | null = node.parentElement;
    for (const sibling of Array.from(parent?.children ?? [])) {
      if (sibling === node || !(sibling instanceof HTMLElement)) continue;
      changed.push([sibling, sibling.inert]);
      sibling.inert = true;
    }
    node = parent;
  }
  return () => {
    for (const [sibling, inert] of changed) sibling.inert = inert;
  };
}

export function TaskEditor(props: TaskEditorProps) {
  const {
    task,
    seriesTask,
    date,
    isNew = false,
    modal = true,
    copy,
    onClose,
    onSave,
    onDelete,
    onDraftChange,
    renderExtras,
  } = props;
  const locale = props.locale ?? (copy.today === "今天" ? "zh-TW" : "en");
  const confirm = props.confirm ?? ((text: string) => window.confirm(text));
  const [form, setFormState] = useState<Task>(() => clone(props.initialDraft?.task ?? task));
  const [scope, setScope] = useState<EditScope>(date !== undefined ? "single" : "all");
  const [message, setMessage] = useState("");
  const [savingForm, setSaving] = useState(false);
  const [panel, setPanel] = useState<Panel>("none");
  const [openingDay] = useState(() => dayKey());
  const [logDate, setLogDate] = useState(openingDay);
  const [repeatError, setRepeatError] = useState("");
  const [openSections, setOpenSections] = useState<Set<EditorSection>>(
    () => new Set(filledSections(props.initialDraft?.task ?? task)),
  );
  const flags = useRef({
    touched: props.initialDraft !== undefined,
    finished: false,
    reported: props.initialDraft !== undefined,
    adopted: false,
  });
  const rootRef = useRef<HTMLDivElement>(null);
  const lastField = useRef(-1);
  const pendingFocus = useRef<EditorSection | null>(null);
  const headingId = useId();
  const panelHeadingId = useId();

  const formRef = useRef(form);
  formRef.current = form;

  const setForm = useCallback((next: Task) => {
    flags.current.touched = true;
    setFormState(next);
  }, []);

  const session = useCaptureSession({
    capture: props.capture,
    copy,
    locale,
    initialDraft: props.initialDraft,
    formRef,
    markTouched: () => {
      flags.current.touched = true;
    },
    applyProposal: (proposal) => {
      setForm(applyCapturedTask(formRef.current, proposal));
      const filled = proposalSections(proposal);
      setOpenSections((current) => new Set([...current, ...filled]));
    },
  });
  const { candidates, picked, sourceText } = session;
  // The form's own save and the saving of picked capture candidates both hold the editor.
  const saving = savingForm || session.reviewSaving;

  const recurring = isRecurring(task);
  const shared = typeof task.assignmentId === "string" && task.assignmentId !== "";
  const locked = recurring && scope !== "all";
  const taskJson = useMemo(() => JSON.stringify(task), [task]);
  const dirty =
    JSON.stringify(form) !== taskJson || props.initialDraft !== undefined || candidates !== null;
  const pinned = useMemo(() => [form, ...(candidates ?? [])], [form, candidates]);
  usePinnedTasks(pinned);

  const draft = useMemo((): TaskDraft => {
    if (!candidates) return { task: form };
    return {
      task: form,
      candidates,
      pickedIds: [...picked],
      ...(sourceText !== undefined ? { sourceText } : {}),
    };
  }, [form, candidates, picked, sourceText]);

  // Drafts of a new task follow the form and the review list.
  useEffect(() => {
    if (!isNew || !onDraftChange || flags.current.finished) return;
    if (dirty) {
      onDraftChange(draft);
      flags.current.reported = true;
    } else if (flags.current.reported) {
      flags.current.reported = false;
      onDraftChange(null);
    }
  }, [draft, dirty, isNew, onDraftChange]);

  // A draft that arrives while a new, untouched editor is open becomes its form.
  const incoming = props.incomingDraft;
  useEffect(() => {
    const state = flags.current;
    if (!incoming || !isNew || props.initialDraft || state.adopted || state.touched) return;
    if (state.reported || state.finished || saving || panel !== "none") return;
    if (session.busy || candidates !== null) return;
    state.adopted = true;
    setFormState(clone(incoming.task));
    session.adoptReview(clone(incoming));
    setOpenSections(new Set(filledSections(incoming.task)));
  }, [incoming, isNew, props.initialDraft, saving, panel, session, candidates]);

  const finish = () => {
    flags.current.finished = true;
    if (isNew && onDraftChange) onDraftChange(null);
  };

  const requestClose = () => {
    if (saving) return;
    if (panel !== "none") setPanel("none");
    else if (dirty) setPanel("discard");
    else onClose();
  };

  const changeScope = (next: EditScope) => {
    setFormState((current) => rewriteForScope(current, scope, next, seriesTask, task, date));
    setScope(next);
  };

  const save = async () => {
    if (saving || session.busy) return;
    let prepared = dropBlankItems(form);
    prepared = fillGoalTarget(prepared);
    prepared = normalizeTypeFields(prepared, task, isNew);
    prepared = alignNewRule(prepared, task);
    const problem = validateTaskForm(prepared, task, copy, repeatError);
    if (problem) {
      setMessage(problem);
      return;
    }
    setSaving(true);
    setMessage("");
    const finalTask = { ...prepared, title: prepared.title.trim() };
    const options: SaveOptions | undefined =
      showsLogDate(isNew, task) && openSections.has("goal") && logDate < openingDay
        ? { progressRecordedAt: progressRecordedAt(logDate) }
        : undefined;
    try {
      await onSave(finalTask, recurring ? scope : undefined, date, options);
      finish();
      onClose();
    } catch (error) {
      setMessage(isAbortError(error) ? "" : copy.saveError);
      setSaving(false);
    }
  };

  const runAndClose = async (action: () => Promise<void>) => {
    setSaving(true);
    setMessage("");
    try {
      await action();
      onClose();
    } catch (error) {
      setMessage(isAbortError(error) ? "" : copy.saveError);
      setSaving(false);
    }
  };

  const deleteClicked = () => {
    if (recurring) setPanel("delete");
    else void runAndClose(() => onDelete(task, undefined, date));
  };

  const whole = seriesTask ?? task;
  const archive = () => {
    const next: Task = { ...whole };
    if (next.archivedAt !== undefined) delete next.archivedAt;
    else next.archivedAt = new Date().toISOString();
    void runAndClose(() => onSave(next, "all"));
  };

  const openSection = (section: EditorSection) => {
    if (section === "checklist" && (form.structure?.items?.length ?? 0) === 0) {
      setForm(withItems(form, [newChecklistItem()]));
    } else if (section === "goal" && !form.structure?.goal) {
      setForm(addGoal(form));
    }
    pendingFocus.current = section;
    setOpenSections((current) => new Set([...current, section]));
  };

  // A chip moves focus into the section it opened.
  useEffect(() => {
    const section = pendingFocus.current;
    if (!section) return;
    pendingFocus.current = null;
    const element = rootRef.current?.querySelector(`[data-section="${section}"]`) ?? null;
    firstEnabled(element, "input:not([type=checkbox]), select, textarea, button")?.focus();
  }, [openSections]);

  // Dialog mode: the rest of the page is inert while the dialog is open, and focus comes
  // back where it was when it closes.
  useLayoutEffect(() => {
    const root = rootRef.current;
    if (!root || !modal) return;
    const previous = document.activeElement as HTMLElement | null;
    const restore = inertOutside(root.parentElement ?? root);
    return () => {
      restore();
      previous?.focus?.();
    };
  }, [modal]);

  // On opening, focus goes to the title.
  useLayoutEffect(() => {
    const root = rootRef.current;
    if (!root) return;
    (
      firstEnabled(root, ".tw-editor-title textarea, .tw-editor-title input") ??
      firstEnabled(root, "input") ??
      firstEnabled(root, "header button")
    )?.focus();
  }, []);

  // The panel's secondary button has focus while it is open; the form field that had it
  // gets it back afterwards.
  const firstPanelRender = useRef(true);
  useEffect(() => {
    const root = rootRef.current;
    if (!root) return;
    if (firstPanelRender.current) {
      firstPanelRender.current = false;
      return;
    }
    if (panel !== "none") {
      root.querySelector<HTMLElement>(".tw-editor-panel .tw-secondary")?.focus();
      return;
    }
    const field = formFields(root)[lastField.current] as HTMLInputElement | undefined;
    if (field && !field.disabled) field.focus();
    else
      (
        firstEnabled(root, ".tw-editor-title textarea") ?? firstEnabled(root, "header button")
      )?.focus();
  }, [panel]);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      requestClose();
      return;
    }
    if (event.key !== "Tab" || !modal || !rootRef.current) return;
    const items = focusableIn(rootRef.current);
    if (items.length === 0) return;
    const index = items.indexOf(document.activeElement as HTMLElement);
    let next: number;
    if (index < 0) next = event.shiftKey ? items.length - 1 : 0;
    else if (event.shiftKey) next = index === 0 ? items.length - 1 : -1;
    else next = index === items.length - 1 ? 0 : -1;
    if (next >= 0) {
      event.preventDefault();
      items[next].focus();
    }
  };

  const onFocusIn = () => {
    const root = rootRef.current;
    if (!root || panel !== "none") return;
    const index = formFields(root).indexOf(document.activeElement as HTMLElement);
    if (index >= 0) lastField.current = index;
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    void save();
  };

  const captureShown = isNew && props.capture !== undefined && !shared;
  const canReportDraft = isNew && onDraftChange !== undefined;

  const addPicked = async () => {
    if (await session.addPicked(task, (next) => onSave(next))) {
      finish();
      onClose();
    }
  };

  const hasGoal = form.structure?.goal !== undefined;
  const fieldsDisabled = shared || saving;
  const sectionProps = {
    form,
    opened: task,
    isNew,
    copy,
    locale,
    disabled: fieldsDisabled,
    setForm,
  };
  const completedToday = isCompletedOn(whole, date ?? openingDay);
  const showQuickActions =
    !isNew &&
    !dirty &&
    panel === "none" &&
    candidates === null &&
    !completedToday &&
    (props.onFocus || props.onToggle);

  const renderSection = (section: EditorSection): ReactNode => {
    switch (section) {
      case "time":
        return <TimeSection {...sectionProps} />;
      case "repeat":
        return (
          <RepeatSection
            {...sectionProps}
            locked={locked}
            onInputError={setRepeatError}
            confirmClearRecurrence={() => confirm(clearRepeatQuestion(locale))}
          />
        );
      case "category":
        return (
          <CategorySection
            {...sectionProps}
            categories={props.categories ?? []}
            categoryParents={props.categoryParents ?? {}}
          />
        );
      case "checklist":
        return <ChecklistSection {...sectionProps} />;
      case "goal":
        return (
          <GoalSection
            {...sectionProps}
            openingDay={openingDay}
            logDate={logDate}
            setLogDate={setLogDate}
          />
        );
      case "location":
        return <LocationSection {...sectionProps} />;
      case "note":
        return <NoteSection {...sectionProps} />;
      case "effort":
        return <EffortSection {...sectionProps} />;
      case "more":
        return <MoreSection {...sectionProps} />;
      case "attachments":
        return renderExtras ? (
          renderExtras(form, setForm)
        ) : (
          <ul className="tw-attachment-lines">
            {(form.attachments ?? []).map((entry) => (
              <li key={entry.id}>{`${entry.fileName} · ${copy.attachmentUnavailable}`}</li>
            ))}
          </ul>
        );
    }
  };

  const offered = (section: EditorSection) =>
    section !== "attachments" || renderExtras !== undefined || (task.attachments?.length ?? 0) > 0;
  const closedSections = EDITOR_SECTIONS.filter(
    (section) => !openSections.has(section) && offered(section),
  );

  const scopeSelect = (withRewrite: boolean) => (
    <label className="tw-field">
      <span>{copy.editScope}</span>
      <select
        name="editScope"
        value={scope}
        disabled={saving}
        onChange={(event) => {
          const next = event.target.value as EditScope;
          if (withRewrite) changeScope(next);
          else setScope(next);
        }}
      >
        {date !== undefined && <option value="single">{copy.single}</option>}
        {date !== undefined && <option value="following">{copy.following}</option>}
        <option value="all">{copy.series}</option>
      </select>
    </label>
  );

  const editor = (
    <div
      ref={rootRef}
      className={modal ? "tw-editor" : "tw-editor tw-editor--inspector"}
      role={modal ? "dialog" : undefined}
      aria-modal={modal ? "true" : undefined}
      aria-labelledby={panel === "none" ? headingId : panelHeadingId}
      aria-busy={saving || session.busy}
      onKeyDown={onKeyDown}
      onFocus={onFocusIn}
    >
      <header className="tw-editor-header">
        <div>
          {!isNew && <p className="tw-eyebrow">{copy.taskDetails}</p>}
          <h2 id={headingId}>{isNew ? (hasGoal ? copy.newGoal : copy.newTask) : task.title}</h2>
        </div>
        {showQuickActions && (
          <div className="tw-quick-actions">
            {props.onFocus && (
              <button
                type="button"
                onClick={() => {
                  props.onFocus?.(
                    seriesTask && date ? { ...projectOccurrence(seriesTask, date) } : task,
                  );
                  onClose();
                }}
              >
                {copy.focus}
              </button>
            )}
            {!shared && props.onToggle && (
              <button
                type="button"
                disabled={saving || (recurring && date === undefined)}
                onClick={() => {
                  props.onToggle?.(whole, date);
                  onClose();
                }}
              >
                {isGoalTask(whole) ? copy.goalComplete : copy.complete}
              </button>
            )}
          </div>
        )}
        <button
          type="button"
          className="tw-icon-button"
          aria-label={copy.close}
          disabled={saving}
          onClick={requestClose}
        >
          <X size={18} aria-hidden="true" />
        </button>
      </header>
      {candidates !== null ? (
        <CaptureReview
          session={session}
          candidates={candidates}
          copy={copy}
          locale={locale}
          categories={props.categories ?? []}
          categoryParents={props.categoryParents ?? {}}
          onAdd={() => void addPicked()}
        />
      ) : (
        <form className="tw-editor-form" onSubmit={onSubmit} noValidate={false}>
          {shared && <p className="tw-hint">{copy.sharedReadOnly}</p>}
          <div className="tw-editor-title">
            <textarea
              name="title"
              rows={2}
              required
              aria-label={copy.title}
              placeholder={hasGoal ? copy.goalPlaceholder : copy.titlePlaceholder}
              value={form.title}
              disabled={fieldsDisabled}
              onChange={(event) => setForm({ ...form, title: event.target.value })}
            />
            {captureShown && <CaptureButtons session={session} copy={copy} />}
          </div>
          {captureShown && props.capture && (
            <CaptureLines
              session={session}
              capture={props.capture}
              copy={copy}
              locale={locale}
              title={form.title}
              canLeave={!dirty || canReportDraft}
              beforeOpenSettings={() => {
                if (canReportDraft && dirty) onDraftChange?.(draft);
              }}
            />
          )}
          {recurring && scopeSelect(true)}
          {EDITOR_SECTIONS.filter((section) => openSections.has(section)).map((section) => {
            const Icon = SECTION_ICONS[section];
            return (
              <section key={section} className="tw-form-section" data-section={section}>
                <h3>
                  <Icon size={16} aria-hidden="true" />
                  {copy[SECTION_HEADINGS[section]] as string}
                </h3>
                {renderSection(section)}
              </section>
            );
          })}
          {closedSections.length > 0 && !shared && (
            <div className="tw-add-details">
              <p>{copy.addDetails}</p>
              <div className="tw-chips">
                {closedSections.map((section) => {
                  const Icon = SECTION_ICONS[section];
                  return (
                    <button
                      key={section}
                      type="button"
                      className="tw-chip"
                      data-chip={section}
                      disabled={saving}
                      onClick={() => openSection(section)}
                    >
                      <Icon size={14} aria-hidden="true" />
                      {copy[SECTION_HEADINGS[section]] as string}
                    </button>
                  );
                })}
              </div>
            </div>
          )}
          <footer className="tw-editor-footer">
            <p className="tw-error" role="alert">
              {panel === "none" ? message : ""}
            </p>
            {!isNew && (
              <>
                <button
                  type="button"
                  className="tw-icon-button tw-danger"
                  aria-label={copy.delete}
                  disabled={saving || shared}
                  onClick={deleteClicked}
                >
                  <Trash2 size={16} aria-hidden="true" />
                </button>
                <button
                  type="button"
                  className="tw-text-button"
                  disabled={saving || dirty || shared}
                  onClick={archive}
                >
                  {whole.archivedAt !== undefined ? copy.restore : copy.archive}
                </button>
              </>
            )}
            <button type="button" onClick={requestClose} disabled={saving}>
              {copy.cancel}
            </button>
            <PressButton
              type="submit"
              className="tw-primary"
              disabled={saving || shared || session.busy}
            >
              {hasGoal ? copy.saveGoal : copy.save}
            </PressButton>
          </footer>
        </form>
      )}
      {candidates === null && !isNew && panel === "none" && props.renderShare?.(task)}
      {panel !== "none" && (
        <div className="tw-editor-panel" role="group" aria-labelledby={panelHeadingId}>
          <h3 id={panelHeadingId}>{panel === "discard" ? copy.discardTitle : copy.deleteTitle}</h3>
          <p>{panel === "discard" ? copy.discardText : copy.deleteText}</p>
          {panel === "delete" && scopeSelect(false)}
          {panel === "delete" && (
            <p className="tw-error" role="alert">
              {message}
            </p>
          )}
          <div className="tw-panel-buttons">
            <button type="button" className="tw-secondary" onClick={() => setPanel("none")}>
              {panel === "discard" ? copy.keepEditing : copy.cancel}
            </button>
            {panel === "discard" ? (
              <button
                type="button"
                className="tw-danger"
                onClick={() => {
                  finish();
                  onClose();
                }}
              >
                {copy.discard}
              </button>
            ) : (
              <button
                type="button"
                className="tw-danger"
                disabled={saving}
                onClick={() => void runAndClose(() => onDelete(task, scope, date))}
              >
                {copy.delete}
              </button>
            )}
          </div>
        </div>
      )}
    </div>
  );

  if (!modal) return editor;
  return (
    <div
      className="tw-modal-backdrop"
      onPointerDown={(event) => {
        if (event.target === event.currentTarget) requestClose();
      }}
    >
      {editor}
    </div>
  );
}
