import { defineConfig } from "vitest/config";

// Page-side tests against the backend stand-in (built by `npx tsc -p backend/tsconfig.json`).
export default defineConfig({
  test: {
    include: ["tests/cloud/**/*.test.ts"],
    env: { TZ: "Asia/Taipei" },
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
