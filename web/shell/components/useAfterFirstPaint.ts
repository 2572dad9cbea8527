// Whether a component has been on screen for a frame: false in its renders before its first
// paint, true from the render after it. A long list draws its first screenful at once and the
// rest a frame later, so that the first screen is not kept waiting for rows below it.
import { useEffect, useState } from "react";

export function useAfterFirstPaint(): boolean {
  const [painted, setPainted] = useState(() => typeof requestAnimationFrame !== "function");
  useEffect(() => {
    if (painted) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    // A frame callback runs before that frame's paint; the task queued from it runs after.
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setPainted(true));
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [painted]);
  return painted;
}
