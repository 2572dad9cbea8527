// The new task a page opens, and whether the window is wide enough for the inspector.
import { useSyncExternalStore } from "react";
import { createTask } from "../taskRecord";
import type { Task } from "../taskTypes";
import type { TaskPage } from "./taskListFilter";

/** The inspector's width beside the list (taskListPage.css draws it). */
export const INSPECTOR_WIDTH = 340;
/** The least room the list keeps beside the inspector; a narrower window opens the dialog. */
export const LIST_MIN_WIDTH = 480;
/** What the sidebar, the page's padding, its scroll gutters and the gap take from the window. */
const FRAME_WIDTH = 338;

/**
 * The narrowest window in which an existing task opens beside the list. Beside the inspector
 * the side column of the task pages is hidden, so the list keeps at least its least room.
 */
export const INSPECTOR_MIN_WIDTH = FRAME_WIDTH + INSPECTOR_WIDTH + LIST_MIN_WIDTH;

const WIDE_QUERY = `(min-width: ${INSPECTOR_MIN_WIDTH}px)`;

function subscribeWide(listener: () => void) {
  const query = window.matchMedia(WIDE_QUERY);
  query.addEventListener("change", listener);
  return () => query.removeEventListener("change", listener);
}

export function useWideWindow(): boolean {
  return useSyncExternalStore(subscribeWide, () => window.matchMedia(WIDE_QUERY).matches);
}

/** A blank task for the page: a goal on the goals page, an all-day task on the calendar's day. */
export function newTaskForPage(page: TaskPage, calendarDate: string): Task {
  const fields: Partial<Task> = { title: "", notificationNotifyAtEnd: false };
  if (page === "goals") fields.structure = { goal: { target: "" } };
  if (page === "calendar") {
    fields.scheduledStart = calendarDate;
    fields.startTime = calendarDate;
    fields.calendarAllDay = true;
  }
  return createTask(fields);
}
