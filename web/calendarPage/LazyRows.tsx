// A long list shown a part at a time: the first rows at once, more whenever the end of what
// is shown comes near the screen. Where the web view cannot tell (no IntersectionObserver),
// every row is shown.
import { useEffect, useRef, useState, type ReactNode } from "react";

/** Rows shown at once: more than a screen holds. */
export const FIRST_ROWS = 20;
/** Rows added each time the end comes near. */
export const MORE_ROWS = 40;
/** How near (in pixels) the end of the shown rows is when more are added. */
const NEAR_PX = 600;

export interface LazyRowsProps<Item> {
  items: readonly Item[];
  row: (item: Item) => ReactNode;
}

export function LazyRows<Item>(props: LazyRowsProps<Item>) {
  const [limit, setLimit] = useState(FIRST_ROWS);
  const end = useRef<HTMLDivElement>(null);
  const lazy = typeof IntersectionObserver !== "undefined";
  const shown = lazy ? Math.min(limit, props.items.length) : props.items.length;

  useEffect(() => {
    const element = end.current;
    if (!element) return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) setLimit(shown + MORE_ROWS);
      },
      { rootMargin: `${NEAR_PX}px 0px` },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [shown]);

  return (
    <>
      {props.items.slice(0, shown).map(props.row)}
      {shown < props.items.length && (
        <div ref={end} className="tw-lazy-rows-end" aria-hidden="true" />
      )}
    </>
  );
}
