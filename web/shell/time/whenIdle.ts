// Runs a task once the page has nothing else to do: in the browser's next idle period where
// it offers them, else after a short delay. Answers a function that cancels the task.
export function whenIdle(task: () => void): () => void {
  if (typeof requestIdleCallback === "function") {
    const id = requestIdleCallback(() => task(), { timeout: 2000 });
    return () => cancelIdleCallback(id);
  }
  const id = setTimeout(task, 200);
  return () => clearTimeout(id);
}
