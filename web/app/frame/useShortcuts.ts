import { useEffect, useRef } from "react";
import { isModalOpen } from "../../shell/modal";
import { PAGE_SHORTCUT_ORDER, isTaskPage, type Page } from "../../frameContext/pages";

// The frame's keyboard shortcuts, with Ctrl or Command held and neither Alt nor Shift:
// K opens the command palette, N opens a new task (outside the task pages by going to
// "today" first), F is left to the task pages, and 1 to 9 show the pages of
// PAGE_SHORTCUT_ORDER. Nothing happens while a modal is open; N does nothing in companion
// mode.
export function useShortcuts(
  page: Page,
  showPage: (page: Page) => void,
  newTaskAfterNavigation: () => void,
  openPalette: () => void,
  companion = false,
) {
  const current = useRef({ page, showPage, newTaskAfterNavigation, openPalette, companion });
  current.current = { page, showPage, newTaskAfterNavigation, openPalette, companion };

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return;
      const key = event.key.toLowerCase();
      const { page, showPage, newTaskAfterNavigation, openPalette, companion } = current.current;
      if (key === "k") {
        event.preventDefault();
        if (!isModalOpen()) openPalette();
      } else if (key === "n") {
        event.preventDefault();
        // On a task page the page's own handler opens the new task.
        if (!isTaskPage(page) && !companion && !isModalOpen()) newTaskAfterNavigation();
      } else if (key === "f") {
        event.preventDefault();
      } else if (/^[1-9]$/.test(key) && !isModalOpen()) {
        event.preventDefault();
        showPage(PAGE_SHORTCUT_ORDER[Number(key) - 1]);
      }
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, []);
}
