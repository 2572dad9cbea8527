import { defineConfig } from "vitest/config";

// Every front-end suite runs once per process time zone: date code that only works in
// one zone is the most common fault in a planner.
const zones = ["UTC", "America/New_York", "Asia/Taipei"];

export default defineConfig({
  test: {
    projects: [
      ...zones.map((zone) => ({
        test: {
          name: zone,
          include: ["web/**/*.test.ts", "web/**/*.test.tsx"],
          exclude: ["web/**/*.backend.test.ts"],
          env: { TZ: zone },
        },
      })),
      // Suites against the local stand-in backend start it once, in one zone.
      {
        test: {
          name: "backend",
          include: ["web/**/*.backend.test.ts"],
          globalSetup: ["web/cloud/testing/buildBackend.ts"],
          env: { TZ: "Asia/Taipei" },
          testTimeout: 60_000,
        },
      },
      // Task and calendar files also run in a zone whose daylight-saving dates differ from
      // New York's.
      {
        test: {
          name: "Europe/Berlin",
          include: ["web/tasks/files/**/*.test.ts"],
          env: { TZ: "Europe/Berlin" },
        },
      },
    ],
  },
});
