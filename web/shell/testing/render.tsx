import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";

// Renders React views into a detached container for jsdom tests.
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface Rendered {
  container: HTMLElement;
  rerender(node: ReactNode): Promise<void>;
  unmount(): Promise<void>;
}

export async function render(node: ReactNode): Promise<Rendered> {
  const container = document.createElement("div");
  document.body.append(container);
  const root: Root = createRoot(container);
  await act(async () => root.render(node));
  return {
    container,
    rerender: (next) => act(async () => root.render(next)),
    unmount: async () => {
      await act(async () => root.unmount());
      container.remove();
    },
  };
}

// A matchMedia that answers from a table of query results and can change them later.
export function fakeMatchMedia(initial: Record<string, boolean> = {}) {
  const results = { ...initial };
  const listeners = new Set<() => void>();
  const matchMedia = (query: string) => ({
    get matches() {
      return results[query] ?? false;
    },
    media: query,
    addEventListener: (_: string, listener: () => void) => listeners.add(listener),
    removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
  });
  return {
    matchMedia: matchMedia as unknown as typeof window.matchMedia,
    set(query: string, value: boolean) {
      results[query] = value;
      for (const listener of [...listeners]) listener();
    },
  };
}
