// Inside the desktop shell the web view's own context menu (reload, inspect, ...) only
// shows where it helps: over selected text and in fields the user can edit.
import { isDesktop } from "../../shell/bridge";

const EDITABLE_INPUT_TYPES = new Set([
  "",
  "text",
  "search",
  "email",
  "password",
  "url",
  "tel",
  "number",
  "date",
  "time",
  "datetime-local",
  "month",
  "week",
]);

function isEditableField(target: Element): boolean {
  const input = target.closest("input");
  if (input) {
    const type = (input.getAttribute("type") ?? "").toLowerCase();
    return EDITABLE_INPUT_TYPES.has(type) && !input.readOnly && !input.disabled;
  }
  const textarea = target.closest("textarea");
  if (textarea) return !textarea.readOnly && !textarea.disabled;
  const editable = target.closest("[contenteditable]");
  return editable !== null && editable.getAttribute("contenteditable") !== "false";
}

/** Whether a context menu over the target keeps the web view's own menu. */
export function keepsNativeMenu(target: EventTarget | null, selectedText: string): boolean {
  if (selectedText.trim() !== "") return true;
  const element =
    target instanceof Element ? target : target instanceof Node ? target.parentElement : null;
  return element !== null && isEditableField(element);
}

export function installContextMenuGuard(doc: Document = document): void {
  if (!isDesktop) return;
  doc.addEventListener("contextmenu", (event) => {
    const selected = doc.getSelection()?.toString() ?? "";
    if (!keepsNativeMenu(event.target, selected)) event.preventDefault();
  });
}
