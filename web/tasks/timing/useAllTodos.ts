// The All to-dos view's grouping and list are a chunk of their own: fetched once the page
// falls idle after painting, or at once when the view is chosen before that. Null until
// the chunk has arrived.
import { useEffect, useState } from "react";
import { whenIdle } from "../../shell/time/whenIdle";

type AllTodos = typeof import("./allTodos");

export function useAllTodos(wanted: boolean): AllTodos | null {
  const [allTodos, setAllTodos] = useState<AllTodos | null>(null);

  useEffect(() => {
    if (allTodos) return;
    let gone = false;
    const load = () => {
      import("./allTodos").then(
        (module) => gone || setAllTodos(module),
        () => {},
      );
    };
    if (wanted) load();
    const cancelIdle = wanted ? undefined : whenIdle(load);
    return () => {
      gone = true;
      cancelIdle?.();
    };
  }, [wanted, allTodos]);

  return allTodos;
}
