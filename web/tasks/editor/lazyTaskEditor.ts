// The task editor is a chunk of its own, so the task pages paint without it. It is fetched
// when the page first falls idle after showing, or on the first open if that comes sooner.
import { lazy } from "react";

const loadEditor = () => import("./TaskEditor");

export const LazyTaskEditor = lazy(() =>
  loadEditor().then((module) => ({ default: module.TaskEditor })),
);

/** Fetches the editor's chunk in the background; a failure is left to the first open. */
export function preloadTaskEditor(): void {
  loadEditor().catch(() => {});
}
