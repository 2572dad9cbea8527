// Additions to the user's other records that an assistant reply proposes (an expense, a diary
// entry, a wish, a habit check-in, an anniversary, a memo), handed to the frame once confirmed.

export const TOOL_ACTION_TYPES = [
  "add_expense",
  "add_diary",
  "add_wish",
  "checkin_habit",
  "add_anniversary",
  "add_memo",
] as const;
export type ToolActionType = (typeof TOOL_ACTION_TYPES)[number];

/** What the frame did with a confirmed tool action. */
export type ToolActionOutcome = "changed" | "opened" | "unchanged" | "failed";

export interface ToolAction {
  type: ToolActionType;
  payload: Record<string, unknown>;
}

export interface ToolActionHandlers {
  onAddExpense?(payload: Record<string, unknown>): unknown;
  onAddDiary?(payload: Record<string, unknown>): unknown;
  onAddWish?(payload: Record<string, unknown>): unknown;
  onCheckInHabit?(payload: Record<string, unknown>): unknown;
  onAddAnniversary?(payload: Record<string, unknown>): unknown;
  onAddMemo?(payload: Record<string, unknown>): unknown;
}

const HANDLER_OF: Record<ToolActionType, keyof ToolActionHandlers> = {
  add_expense: "onAddExpense",
  add_diary: "onAddDiary",
  add_wish: "onAddWish",
  checkin_habit: "onCheckInHabit",
  add_anniversary: "onAddAnniversary",
  add_memo: "onAddMemo",
};

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** The tool actions of a reply: its `toolActions`, then its `actions`, of known types only. */
export function replyToolActions(reply: unknown): ToolAction[] {
  if (!isObject(reply)) return [];
  const entries = [reply.toolActions, reply.actions].flatMap((list) =>
    Array.isArray(list) ? list : [],
  );
  return entries.flatMap((entry) =>
    isObject(entry) &&
    typeof entry.type === "string" &&
    (TOOL_ACTION_TYPES as readonly string[]).includes(entry.type)
      ? [
          {
            type: entry.type as ToolActionType,
            payload: isObject(entry.payload) ? entry.payload : {},
          },
        ]
      : [],
  );
}

/** Hands the action to its handler; answers whether the type has one. */
export function applyToolAction(action: ToolAction, handlers: ToolActionHandlers): boolean {
  const name = Object.hasOwn(HANDLER_OF, action.type) ? HANDLER_OF[action.type] : undefined;
  const handler = name ? handlers[name] : undefined;
  if (!handler) return false;
  handler.call(handlers, action.payload);
  return true;
}
