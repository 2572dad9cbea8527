// A damped spring, solved exactly: where a value released at `from` with `velocity` (units
// per second) stands on its way to `to`, and the frames of that way for an animation.

export interface SpringOptions {
  damping: number;
  stiffness: number;
  mass: number;
}

export interface SpringMotion {
  /** The value `ms` milliseconds after the start. */
  valueAt(ms: number): number;
  /** The velocity (units per second) `ms` milliseconds after the start. */
  velocityAt(ms: number): number;
  /** The value every frame (60 per second) from the start until the spring rests, ending on `to`. */
  frames: number[];
  durationMs: number;
}

const FRAME_MS = 1000 / 60;
const LONGEST_MS = 2000;
const REST_DISTANCE = 0.0005;
const REST_SPEED = 0.01;

export function spring(
  from: number,
  to: number,
  velocity: number,
  { damping, stiffness, mass }: SpringOptions,
): SpringMotion {
  const start = from - to;
  const natural = Math.sqrt(stiffness / mass);
  const ratio = damping / (2 * Math.sqrt(stiffness * mass));
  let offset: (seconds: number) => number;
  if (ratio < 1) {
    const damped = natural * Math.sqrt(1 - ratio * ratio);
    const sine = (velocity + ratio * natural * start) / damped;
    offset = (t) =>
      Math.exp(-ratio * natural * t) * (start * Math.cos(damped * t) + sine * Math.sin(damped * t));
  } else if (ratio === 1) {
    offset = (t) => Math.exp(-natural * t) * (start + (velocity + natural * start) * t);
  } else {
    const root = natural * Math.sqrt(ratio * ratio - 1);
    const fast = -ratio * natural - root;
    const slow = -ratio * natural + root;
    const slowPart = (velocity - fast * start) / (slow - fast);
    offset = (t) => slowPart * Math.exp(slow * t) + (start - slowPart) * Math.exp(fast * t);
  }
  const valueAt = (ms: number) => to + offset(Math.max(0, ms) / 1000);
  const velocityAt = (ms: number) => {
    const t = Math.max(0, ms) / 1000;
    const h = 1e-6;
    return (offset(t + h) - offset(Math.max(0, t - h))) / (t + h - Math.max(0, t - h));
  };

  const frames = [from];
  let ms = 0;
  while (ms < LONGEST_MS) {
    ms += FRAME_MS;
    const value = valueAt(ms);
    if (Math.abs(value - to) < REST_DISTANCE && Math.abs(velocityAt(ms)) < REST_SPEED) break;
    frames.push(value);
  }
  frames.push(to);
  return { valueAt, velocityAt, frames, durationMs: (frames.length - 1) * FRAME_MS };
}
