// The one clock all views of a page read. It advances every minute, every second while
// some view watches a deadline that still lies ahead, and at once when the window gains
// focus or the page becomes visible again.

const MINUTE_MS = 60_000;
const SECOND_MS = 1_000;

interface Subscriber {
  deadline: number | null;
  notify: () => void;
}

let snapshot = Date.now();
const subscribers = new Set<Subscriber>();
let timer: ReturnType<typeof setTimeout> | undefined;

export function nowSnapshot(): number {
  return snapshot;
}

function schedule(): void {
  if (timer !== undefined) clearTimeout(timer);
  timer = undefined;
  if (subscribers.size === 0) return;
  const watching = [...subscribers].some(
    ({ deadline }) => deadline !== null && deadline > snapshot,
  );
  timer = setTimeout(refresh, watching ? SECOND_MS : MINUTE_MS);
}

function refresh(): void {
  snapshot = Date.now();
  for (const subscriber of [...subscribers]) subscriber.notify();
  schedule();
}

function onVisibilityChange(): void {
  if (document.visibilityState === "visible") refresh();
}

function startListening(): void {
  if (typeof window === "undefined") return;
  window.addEventListener("focus", refresh);
  document.addEventListener("visibilitychange", onVisibilityChange);
}

function stopListening(): void {
  if (typeof window === "undefined") return;
  window.removeEventListener("focus", refresh);
  document.removeEventListener("visibilitychange", onVisibilityChange);
}

const minuteOf = (time: number) => Math.floor(time / MINUTE_MS);

// Registers a view with the deadline it watches (or none). The clock moves on at once, for
// every view, when its minute has passed or when the view counts down to a deadline; else
// the new view reads the time the others show, and showing it renders none of them again.
// Answers the function that removes it again.
export function subscribeNow(deadline: number | null, notify: () => void): () => void {
  const subscriber = { deadline, notify };
  if (subscribers.size === 0) startListening();
  subscribers.add(subscriber);
  if (deadline !== null || minuteOf(Date.now()) !== minuteOf(snapshot)) refresh();
  else if (timer === undefined) schedule();
  return () => {
    if (!subscribers.delete(subscriber)) return;
    if (subscribers.size === 0) stopListening();
    schedule();
  };
}
