// The command palette: a modal search over the frame's commands. A command runs with Enter
// or a click; the palette closes when a command runs, on Escape or with its close button.
import { ArrowRight, Search, X } from "lucide-react";
import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { PressButton } from "../../shell/components/PressButton";
import { chineseTextTag, translate } from "../../shell/localisation";
import { movedSelection, searchCommands, type PaletteCommand } from "./paletteSearch";

export interface CommandPaletteProps {
  commands: readonly PaletteCommand[];
  locale: string;
  onClose: () => void;
}

export function CommandPalette({ commands, locale, onClose }: CommandPaletteProps) {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  const dialogRef = useRef<HTMLDialogElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const [query, setQuery] = useState("");
  const [index, setIndex] = useState(0);
  const results = useMemo(() => searchCommands(commands, query, locale), [commands, query, locale]);
  const selected = Math.min(index, Math.max(results.length - 1, 0));
  const titleId = useId();
  const listId = useId();
  const optionId = (at: number) => `${listId}-${at}`;

  const title = isZh ? zh`快速指令` : "Quick commands";
  const searchLabel = isZh ? zh`搜尋指令或任務` : "Search commands or tasks";

  // Shown as a modal with the focus in the search field; on unmount the focus goes back
  // to where it was.
  useEffect(() => {
    const dialog = dialogRef.current!;
    const previous = document.activeElement;
    if (!dialog.open) {
      if (typeof dialog.showModal === "function") dialog.showModal();
      else dialog.setAttribute("open", "");
    }
    inputRef.current?.focus();
    return () => {
      if (dialog.open && typeof dialog.close === "function") dialog.close();
      if (previous instanceof HTMLElement && previous.isConnected) previous.focus();
    };
  }, []);

  useEffect(() => {
    document.getElementById(`${listId}-${selected}`)?.scrollIntoView?.({ block: "nearest" });
  }, [listId, selected, query]);

  const run = (command: PaletteCommand) => {
    const dialog = dialogRef.current;
    if (dialog?.open && typeof dialog.close === "function") dialog.close();
    onClose();
    command.run();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing || event.keyCode === 229) return;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      setIndex(movedSelection(selected, results.length, event.key === "ArrowDown" ? 1 : -1));
    } else if (event.key === "Enter") {
      event.preventDefault();
      if (results.length > 0) run(results[selected]);
    }
  };

  const closeLabel = translate(locale, "common.close", isZh ? zh`關閉` : "Close");
  return (
    <dialog
      ref={dialogRef}
      className="desktop-command-dialog command-palette"
      aria-labelledby={titleId}
      onCancel={(event) => {
        event.preventDefault();
        onClose();
      }}
    >
      <header className="desktop-command-header">
        <h2 id={titleId}>{title}</h2>
        <PressButton
          className="desktop-command-close"
          aria-label={closeLabel}
          title={closeLabel}
          onClick={onClose}
        >
          <X size={16} aria-hidden="true" />
        </PressButton>
      </header>
      <div className="desktop-command-search">
        <Search size={16} aria-hidden="true" />
        <input
          ref={inputRef}
          type="text"
          role="combobox"
          aria-label={searchLabel}
          placeholder={isZh ? zh`搜尋指令或任務…` : "Search commands or tasks…"}
          aria-controls={listId}
          aria-expanded="true"
          aria-autocomplete="list"
          aria-activedescendant={results.length > 0 ? optionId(selected) : undefined}
          autoComplete="off"
          spellCheck={false}
          value={query}
          onChange={(event) => {
            setQuery(event.target.value);
            setIndex(0);
          }}
          onKeyDown={onKeyDown}
        />
      </div>
      <ul
        className="desktop-command-list command-palette-list"
        role="listbox"
        id={listId}
        aria-labelledby={titleId}
      >
        {results.map((command, at) => (
          <li
            key={command.id}
            id={optionId(at)}
            role="option"
            aria-selected={at === selected}
            className={
              at === selected ? "desktop-command-item is-selected" : "desktop-command-item"
            }
            onPointerMove={() => setIndex(at)}
            onClick={() => run(command)}
          >
            <span className="desktop-command-text">
              <strong>{command.label}</strong>
              {command.detail && <span className="desktop-command-detail">{command.detail}</span>}
            </span>
            {command.shortcut ? (
              <kbd className="desktop-command-key">{command.shortcut}</kbd>
            ) : (
              <ArrowRight size={14} className="mirror-in-rtl" aria-hidden="true" />
            )}
          </li>
        ))}
      </ul>
      {results.length === 0 && (
        <p className="desktop-command-empty">
          {translate(locale, "common.noResults", isZh ? zh`找不到相符結果` : "No matching results")}
        </p>
      )}
      <footer className="desktop-command-footer">
        {isZh
          ? zh`↑ ↓ 選擇 · Enter 開啟 · Esc 關閉`
          : "↑ ↓ to choose · Enter to open · Esc to close"}
      </footer>
    </dialog>
  );
}
