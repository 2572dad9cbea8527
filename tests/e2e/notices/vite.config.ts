import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import { clientOnlyDirectives } from "../../../vite.config.ts";

// The notice banner on a page of its own, for the desktop test in the real window. The
// output folder is given on the command line (the build folder).
export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  base: "/",
  logLevel: "warn",
  plugins: [clientOnlyDirectives()],
  build: { emptyOutDir: true, modulePreload: { polyfill: false }, assetsInlineLimit: 0 },
});
