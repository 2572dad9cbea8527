// Listens for one native event while the view is mounted. Listening starts asynchronously;
// a registration that completes after the view is gone is removed at once.
import { useEffect, useRef } from "react";
import { listen } from "./native";

export function useNativeEvent<T>(event: string, handler: (payload: T) => void, active = true) {
  const current = useRef(handler);
  current.current = handler;

  useEffect(() => {
    if (!active) return;
    let stop: (() => void) | undefined;
    let gone = false;
    listen<T>(event, (payload) => current.current(payload)).then(
      (unlisten) => {
        if (gone) unlisten();
        else stop = unlisten;
      },
      () => {},
    );
    return () => {
      gone = true;
      stop?.();
    };
  }, [event, active]);
}
