// The desktop widget's page: today's date, the header buttons, the running focus timer and
// up to seven open entries with a check each. It keeps no data of its own: it shows the
// newest summary the main window published and answers every click with an action.
import { Check, Maximize2, Plus, Timer, X } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type MouseEvent } from "react";
import { formatElapsed } from "../shell/time/formatElapsed";
import { useNow } from "../shell/time/useNow";
import type { WidgetAction } from "./widgetAction";
import type { WidgetPageBridge } from "./widgetPageBridge";
import type { WidgetItem, WidgetLabels, WidgetSummary } from "./widgetSummary";

/** A click on a check waits this long for a second click that takes it back. */
export const TOGGLE_DELAY_MS = 450;
export const WIDGET_WIDTH = 300;

const ignore = () => {};

function showDocument(summary: WidgetSummary): void {
  const root = document.documentElement;
  root.lang = summary.locale;
  root.dir = summary.dir;
  root.dataset.theme = summary.theme;
}

function FocusRow({
  focus,
  labels,
  onOpen,
}: {
  focus: NonNullable<WidgetSummary["focus"]>;
  labels: WidgetLabels;
  onOpen(): void;
}) {
  const now = useNow(focus.endsAt);
  const remaining = focus.endsAt === null ? focus.remainingMs : Math.max(0, focus.endsAt - now);
  const expired = remaining <= 0;
  return (
    <button
      type="button"
      className={expired ? "desktop-widget-focus is-expired" : "desktop-widget-focus"}
      aria-label={`${labels.focus}: ${focus.title}`}
      onClick={onOpen}
    >
      <Timer size={15} aria-hidden />
      <span className="desktop-widget-focus-title">{focus.title || labels.focus}</span>
      <span className="desktop-widget-focus-time">{formatElapsed(remaining)}</span>
    </button>
  );
}

function ItemRow({
  item,
  labels,
  marked,
  onToggle,
  onOpen,
}: {
  item: WidgetItem;
  labels: WidgetLabels;
  marked: boolean;
  onToggle(item: WidgetItem): void;
  onOpen(item: WidgetItem): void;
}) {
  const timeText = item.overdue ? labels.overdue : item.time;
  return (
    <li className={marked ? "is-done" : undefined}>
      <button
        type="button"
        role="checkbox"
        className="desktop-widget-check"
        aria-checked={marked}
        aria-label={`${labels.complete}: ${item.title}`}
        disabled={!item.canToggle}
        onClick={() => onToggle(item)}
      >
        {marked && <Check size={13} strokeWidth={3} aria-hidden />}
      </button>
      <button type="button" className="desktop-widget-title" onClick={() => onOpen(item)}>
        {item.title}
      </button>
      {timeText && (
        <span className={item.overdue ? "desktop-widget-time is-overdue" : "desktop-widget-time"}>
          {timeText}
        </span>
      )}
    </li>
  );
}

export function DesktopWidgetView({ bridge }: { bridge: WidgetPageBridge }) {
  const [summary, setSummary] = useState<WidgetSummary | null>(null);
  const [marked, setMarked] = useState<ReadonlySet<string>>(() => new Set());
  // Item key → the timer that will send its toggle.
  const pending = useRef(new Map<string, ReturnType<typeof setTimeout>>());
  const card = useRef<HTMLElement>(null);

  const unmark = useCallback((key: string) => {
    setMarked((current) => {
      if (!current.has(key)) return current;
      const next = new Set(current);
      next.delete(key);
      return next;
    });
  }, []);

  useEffect(() => {
    let closed = false;
    let received = false;
    let unlisten: (() => void) | undefined;
    const show = (next: WidgetSummary) => {
      received = true;
      // Marks whose toggle has gone out give way to the main window's answer.
      setMarked((current) => new Set([...current].filter((key) => pending.current.has(key))));
      setSummary(next);
    };
    const start = async () => {
      const stop = await bridge.onSummary(show);
      if (closed) {
        stop();
        return;
      }
      unlisten = stop;
      const stored = await bridge.readSummary();
      if (!closed && !received && stored !== null) setSummary(stored);
    };
    start().catch(ignore);
    const timers = pending.current;
    return () => {
      closed = true;
      unlisten?.();
      for (const timer of timers.values()) clearTimeout(timer);
      timers.clear();
    };
  }, [bridge]);

  useEffect(() => {
    if (summary) showDocument(summary);
  }, [summary]);

  // The window follows the card's height; its width stays fixed.
  useEffect(() => {
    const element = card.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    let lastHeight = 0;
    const observer = new ResizeObserver(() => {
      const height = Math.ceil(element.getBoundingClientRect().height);
      if (height === 0 || height === lastHeight) return;
      lastHeight = height;
      bridge.setSize(WIDGET_WIDTH, height).catch(ignore);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [bridge]);

  useEffect(() => {
    const suppress = (event: Event) => event.preventDefault();
    document.addEventListener("contextmenu", suppress);
    return () => document.removeEventListener("contextmenu", suppress);
  }, []);

  const send = (action: WidgetAction) => bridge.send(action).catch(ignore);

  const toggle = (item: WidgetItem) => {
    const timers = pending.current;
    const waiting = timers.get(item.key);
    if (waiting !== undefined) {
      clearTimeout(waiting);
      timers.delete(item.key);
      unmark(item.key);
      return;
    }
    setMarked((current) => new Set(current).add(item.key));
    timers.set(
      item.key,
      setTimeout(() => {
        timers.delete(item.key);
        bridge
          .send({ kind: "toggle", taskId: item.taskId, date: item.date ?? null })
          .catch(() => unmark(item.key));
      }, TOGGLE_DELAY_MS),
    );
  };

  const openItem = (item: WidgetItem) =>
    void send({ kind: "open", taskId: item.taskId, date: item.date ?? null });

  const drag = (event: MouseEvent) => {
    if (event.button !== 0 || (event.target as Element).closest("button")) return;
    bridge.startDragging().catch(ignore);
  };

  const labels = summary?.labels;
  return (
    <main className="desktop-widget" aria-label="Vellacor" ref={card}>
      <header onMouseDown={drag}>
        <h1>{summary?.date ?? "Vellacor"}</h1>
        <div className="desktop-widget-actions">
          {labels && (
            <button
              type="button"
              aria-label={labels.add}
              title={labels.add}
              onClick={() => void send({ kind: "new" })}
            >
              <Plus size={17} aria-hidden />
            </button>
          )}
          <button
            type="button"
            aria-label={labels?.open ?? "Vellacor"}
            title={labels?.open}
            onClick={() => void send({ kind: "open" })}
          >
            <Maximize2 size={15} aria-hidden />
          </button>
          {labels && (
            <button
              type="button"
              aria-label={labels.hide}
              title={labels.hide}
              onClick={() => void send({ kind: "hide" })}
            >
              <X size={17} aria-hidden />
            </button>
          )}
        </div>
      </header>
      {summary?.focus && labels && (
        <FocusRow
          focus={summary.focus}
          labels={labels}
          onOpen={() => void send({ kind: "open" })}
        />
      )}
      {summary && summary.items.length > 0 && (
        <ul>
          {summary.items.map((item) => (
            <ItemRow
              key={item.key}
              item={item}
              labels={summary.labels}
              marked={marked.has(item.key)}
              onToggle={toggle}
              onOpen={openItem}
            />
          ))}
          {summary.more > 0 && (
            <li className="desktop-widget-more">
              <button
                type="button"
                aria-label={`${summary.labels.open} (+${summary.more})`}
                onClick={() => void send({ kind: "open" })}
              >
                +{summary.more}
              </button>
            </li>
          )}
        </ul>
      )}
      {summary && summary.items.length === 0 && (
        <p className="desktop-widget-empty">
          <Check size={16} aria-hidden />
          <span>{summary.done > 0 ? summary.labels.allDone : summary.labels.empty}</span>
        </p>
      )}
    </main>
  );
}
