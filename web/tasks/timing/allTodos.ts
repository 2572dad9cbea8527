// What the All to-dos view needs from this folder, fetched as one chunk (useAllTodos).
export { AllTodosList, allTodosSummary, shownPendingEntries } from "./AllTodosList";
export { groupPendingTasks } from "./pendingGroups";
