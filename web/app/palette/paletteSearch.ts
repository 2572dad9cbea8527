// The command palette's search: every word of the query must occur in a command's label,
// detail or keywords; the first 60 matches in list order are shown.

export interface PaletteCommand {
  id: string;
  label: string;
  detail?: string;
  keywords?: string;
  shortcut?: string;
  run: () => void;
}

export const MAX_RESULTS = 60;

function lower(text: string, locale: string): string {
  try {
    return text.toLocaleLowerCase(locale);
  } catch {
    // A locale tag the engine does not know.
    return text.toLowerCase();
  }
}

export function searchCommands(
  commands: readonly PaletteCommand[],
  query: string,
  locale: string,
): PaletteCommand[] {
  const words = lower(query, locale)
    .trim()
    .split(/\s+/)
    .filter((word) => word !== "");
  const results: PaletteCommand[] = [];
  for (const command of commands) {
    if (results.length === MAX_RESULTS) break;
    const text = lower(
      `${command.label} ${command.detail ?? ""} ${command.keywords ?? ""}`,
      locale,
    );
    if (words.every((word) => text.includes(word))) results.push(command);
  }
  return results;
}

/** The selection after moving by `step`, wrapping around at both ends. */
export function movedSelection(index: number, count: number, step: 1 | -1): number {
  if (count === 0) return 0;
  return (Math.min(index, count - 1) + step + count) % count;
}
