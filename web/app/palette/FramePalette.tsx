// The palette as the frame shows it: the frame's command list, built while it is open. A
// chunk of its own, fetched when the palette first opens.
import { useMemo } from "react";
import type { Task } from "../../tasks/taskTypes";
import type { Page } from "../../frameContext/pages";
import { CommandPalette } from "./CommandPalette";
import { paletteCommands, type PaletteActions } from "./paletteCommands";

export interface FramePaletteProps {
  locale: string;
  pages: readonly Page[];
  tasks: readonly Task[];
  actions: PaletteActions;
  onClose: () => void;
}

export default function FramePalette({
  locale,
  pages,
  tasks,
  actions,
  onClose,
}: FramePaletteProps) {
  const commands = useMemo(
    () => paletteCommands(locale, pages, tasks, actions),
    [locale, pages, tasks, actions],
  );
  return <CommandPalette commands={commands} locale={locale} onClose={onClose} />;
}
