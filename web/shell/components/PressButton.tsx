import { useRef, type ComponentProps, type KeyboardEvent, type PointerEvent } from "react";
import { spring, type SpringMotion, type SpringOptions } from "./spring";

const PRESSED_SCALE = 0.97;
const PRESS_SPRING: SpringOptions = { damping: 30, stiffness: 600, mass: 0.4 };
const RELEASE_SPRING: SpringOptions = { damping: 20, stiffness: 300, mass: 0.6 };

function prefersReducedMotion(): boolean {
  return (
    typeof window !== "undefined" && window.matchMedia?.("(prefers-reduced-motion: reduce)").matches
  );
}

interface Running {
  motion: SpringMotion;
  startedAt: number;
  animation: Animation;
}

// Springs the button's scale towards `to`, from where a running spring has got to and with
// its speed, so a quick press and release stays smooth.
function springScale(
  button: HTMLButtonElement,
  running: Running | null,
  to: number,
  options: SpringOptions,
): Running | null {
  if (typeof button.animate !== "function") return null;
  const elapsed = running ? performance.now() - running.startedAt : 0;
  const from = running ? running.motion.valueAt(elapsed) : 1;
  const velocity =
    running && elapsed < running.motion.durationMs ? running.motion.velocityAt(elapsed) : 0;
  running?.animation.cancel();
  const motion = spring(from, to, velocity, options);
  const animation = button.animate(
    motion.frames.map((scale) => ({ scale: String(scale) })),
    { duration: motion.durationMs, fill: to === 1 ? "none" : "forwards" },
  );
  return { motion, startedAt: performance.now(), animation };
}

// The button every view uses: it gives a little under the pointer (or a held Enter or
// Space). A button is of type "button" unless told otherwise; every other property is
// passed on.
export function PressButton(props: ComponentProps<"button">) {
  const running = useRef<Running | null>(null);
  const pressed = useRef(false);

  // The motion preference is read when pressed rather than when the button is first shown:
  // a list shows hundreds of buttons, and a press is rare.
  const press = (button: HTMLButtonElement) => {
    if (props.disabled || pressed.current || prefersReducedMotion()) return;
    pressed.current = true;
    running.current = springScale(button, running.current, PRESSED_SCALE, PRESS_SPRING);
  };
  const release = (button: HTMLButtonElement) => {
    if (!pressed.current) return;
    pressed.current = false;
    running.current = springScale(button, running.current, 1, RELEASE_SPRING);
  };
  const {
    onPointerDown,
    onPointerUp,
    onPointerLeave,
    onPointerCancel,
    onKeyDown,
    onKeyUp,
    onBlur,
  } = props;
  const held = (event: KeyboardEvent) => event.key === "Enter" || event.key === " ";

  return (
    <button
      type="button"
      {...props}
      onPointerDown={(event: PointerEvent<HTMLButtonElement>) => {
        if (event.button === 0) press(event.currentTarget);
        onPointerDown?.(event);
      }}
      onPointerUp={(event) => {
        release(event.currentTarget);
        onPointerUp?.(event);
      }}
      onPointerLeave={(event) => {
        release(event.currentTarget);
        onPointerLeave?.(event);
      }}
      onPointerCancel={(event) => {
        release(event.currentTarget);
        onPointerCancel?.(event);
      }}
      onKeyDown={(event) => {
        if (held(event) && !event.repeat) press(event.currentTarget);
        onKeyDown?.(event);
      }}
      onKeyUp={(event) => {
        if (held(event)) release(event.currentTarget);
        onKeyUp?.(event);
      }}
      onBlur={(event) => {
        release(event.currentTarget);
        onBlur?.(event);
      }}
    />
  );
}
