import { describe, expect, it } from "vitest";
import { spring } from "./spring";

const PRESS = { damping: 30, stiffness: 600, mass: 0.4 };
const RELEASE = { damping: 20, stiffness: 300, mass: 0.6 };

describe("spring", () => {
  it.each([
    ["under-damped (press)", PRESS],
    ["under-damped (release)", RELEASE],
    ["critically damped", { damping: 20, stiffness: 100, mass: 1 }],
    ["over-damped", { damping: 60, stiffness: 100, mass: 1 }],
  ])("%s: starts where it is, with its speed, and rests on the target", (_name, options) => {
    const motion = spring(1, 0.97, -0.5, options);
    expect(motion.valueAt(0)).toBeCloseTo(1, 9);
    expect(motion.velocityAt(0)).toBeCloseTo(-0.5, 2);
    expect(motion.frames[0]).toBe(1);
    expect(motion.frames.at(-1)).toBe(0.97);
    expect(Math.abs(motion.valueAt(motion.durationMs) - 0.97)).toBeLessThan(0.001);
    expect(motion.durationMs).toBeGreaterThan(0);
    expect(motion.durationMs).toBeLessThanOrEqual(2000 + 1000 / 60);
  });

  it("the release overshoots and comes back; the press barely does", () => {
    const release = spring(0.97, 1, 0, RELEASE);
    expect(Math.max(...release.frames)).toBeGreaterThan(1.0005);
    const press = spring(1, 0.97, 0, PRESS);
    expect(Math.min(...press.frames)).toBeGreaterThan(0.97 - 0.0005);
  });

  it("a spring already at rest on its target has nothing to play", () => {
    expect(spring(1, 1, 0, RELEASE).frames).toEqual([1, 1]);
  });
});
