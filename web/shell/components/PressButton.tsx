import { LazyMotion, type HTMLMotionProps } from "motion/react";
import * as m from "motion/react-m";
import { useState } from "react";

const PRESS_SPRING = { type: "spring", damping: 30, stiffness: 600, mass: 0.4 } as const;
const RELEASE_SPRING = { type: "spring", damping: 20, stiffness: 300, mass: 0.6 } as const;
const PRESSED = { scale: 0.97, transition: PRESS_SPRING };

const loadFeatures = () => import("./motionFeatures").then((module) => module.default);

function prefersReducedMotion(): boolean {
  return (
    typeof window !== "undefined" && window.matchMedia?.("(prefers-reduced-motion: reduce)").matches
  );
}

// The button every view uses: it gives a little under the pointer. A button is of type
// "button" unless told otherwise; every other property is passed on.
export function PressButton(props: HTMLMotionProps<"button">) {
  // The preference is read once, when the button is first shown.
  const [reducedMotion] = useState(prefersReducedMotion);
  const animated = !props.disabled && !reducedMotion;
  return (
    <LazyMotion features={loadFeatures}>
      <m.button
        type="button"
        whileTap={animated ? PRESSED : undefined}
        transition={RELEASE_SPRING}
        {...props}
      />
    </LazyMotion>
  );
}
