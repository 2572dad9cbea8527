import { defineConfig } from "vitest/config";

// Benchmarks are plain scripts under bench/ that print their figures; they assert nothing
// about time. `make bench` runs them once, in one process time zone (one with daylight saving),
// one file at a time, so that no file's figures take in the load of another.
export default defineConfig({
  test: {
    include: ["bench/**/*.bench.ts"],
    fileParallelism: false,
    env: { TZ: "Europe/Berlin" },
    testTimeout: 600_000,
    silent: false,
  },
});
