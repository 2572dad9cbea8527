import { useCallback, useEffect, useState } from "react";
import type { OpenRequest } from "./frameActions";
import { isTaskPage, type Page } from "./pages";

export const OPEN_TASK_EVENT = "vellacor:open-task";
export const NEW_TASK_EVENT = "vellacor:new-task";

// A request to open a task (or a new task) waits until a task page shows outside companion
// mode, then asks the page to open it; a request made for another owner than the current
// one is dropped.
export function useOpenRequest(
  page: Page,
  owner: string,
  setPage: (page: Page) => void,
  companion = false,
) {
  const [request, setRequest] = useState<OpenRequest | null>(null);

  useEffect(() => {
    if (!request || !isTaskPage(page) || companion) return;
    setRequest(null);
    if (request.owner !== owner) return;
    window.dispatchEvent(
      request.taskId === undefined
        ? new CustomEvent(NEW_TASK_EVENT)
        : new CustomEvent(OPEN_TASK_EVENT, { detail: { id: request.taskId } }),
    );
  }, [request, page, owner, companion]);

  // Every request is a new object, so asking twice for the same task opens it twice.
  return useCallback(
    (target: Page, next: OpenRequest) => {
      setRequest({ ...next });
      setPage(target);
    },
    [setPage],
  );
}
