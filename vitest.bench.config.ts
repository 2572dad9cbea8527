import { defineConfig } from "vitest/config";

// Benchmarks are plain scripts under bench/ that print their figures; they assert nothing
// about time. `make bench` runs them once, in one process time zone.
export default defineConfig({
  test: {
    include: ["bench/**/*.bench.ts"],
    env: { TZ: "UTC" },
    testTimeout: 600_000,
    silent: false,
  },
});
