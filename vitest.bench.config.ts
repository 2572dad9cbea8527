import { defineConfig } from "vitest/config";

// Benchmarks are plain scripts under bench/ that print their figures; they assert nothing
// about time. `make bench` runs them once, in one process time zone (one with daylight saving).
export default defineConfig({
  test: {
    include: ["bench/**/*.bench.ts"],
    env: { TZ: "Europe/Berlin" },
    testTimeout: 600_000,
    silent: false,
  },
});
