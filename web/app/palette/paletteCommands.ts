// The command palette's list: a new task, every page, companion mode, and every task of the
// current account that is not archived.
import { shortcutLabel } from "../../shell/bridge";
import { categoryLabel, chineseTextTag, translate } from "../../shell/localisation";
import { pageLabel, type Page } from "../../frameContext/pages";
import type { Task } from "../../tasks/taskTypes";
import type { PaletteCommand } from "./paletteSearch";

export interface PaletteActions {
  showPage(page: Page): void;
  /** Opens the task (or a new task, without an id) on a task page. */
  requestOpen(taskId: string | undefined, page: Page): void;
  /** Companion mode; its command is listed only where the frame offers the mode. */
  enterCompanion?: () => void;
}

function taskDetail(task: Task, locale: string): string {
  const zh = chineseTextTag(locale);
  const category = typeof task.category === "string" ? task.category.trim() : "";
  const completed =
    task.isCompleted === true
      ? translate(locale, "common.completed", locale.startsWith("zh") ? zh`已完成` : "Completed")
      : "";
  return [category ? categoryLabel(locale, category) : "", completed]
    .filter((part) => part !== "")
    .join(" · ");
}

function taskCommand(task: Task, locale: string, actions: PaletteActions): PaletteCommand {
  const structure = task.structure as { parcel?: unknown; goal?: unknown } | undefined;
  const detail = taskDetail(task, locale);
  return {
    id: `task:${task.id}`,
    label: task.title,
    ...(detail ? { detail } : {}),
    keywords: typeof task.note === "string" ? task.note : "",
    run: () => {
      if (structure?.parcel) actions.showPage("parcels");
      else actions.requestOpen(task.id, structure?.goal ? "goals" : "today");
    },
  };
}

export function paletteCommands(
  locale: string,
  pages: readonly Page[],
  tasks: readonly Task[],
  actions: PaletteActions,
): PaletteCommand[] {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  return [
    {
      id: "new",
      label: isZh ? zh`新增任務` : "New task",
      shortcut: shortcutLabel("N"),
      keywords: "new add task 新增 任務",
      run: () => actions.requestOpen(undefined, "today"),
    },
    ...pages.map((page, index) => ({
      id: `page:${page}`,
      label: pageLabel(locale, page),
      ...(index < 9 ? { shortcut: shortcutLabel(String(index + 1)) } : {}),
      run: () => actions.showPage(page),
    })),
    ...(actions.enterCompanion
      ? [
          {
            id: "companion",
            label: isZh ? zh`多爾沃浮窗` : "Dorvo companion",
            run: actions.enterCompanion,
          },
        ]
      : []),
    ...tasks.filter((task) => !task.archivedAt).map((task) => taskCommand(task, locale, actions)),
  ];
}
