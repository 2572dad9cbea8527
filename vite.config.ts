import { defineConfig, type Plugin } from "vite";
import { writeTable } from "./scripts/simplified-phrases.mjs";

// The simplified phrase table follows the inline Traditional texts of the page sources:
// every build regenerates it before the sources are read.
function simplifiedPhrases(): Plugin {
  return {
    name: "vellacor-simplified-phrases",
    apply: "build",
    buildStart: () => void writeTable(),
  };
}

// The built pages are embedded into the native program (see scripts/embed-assets.mjs),
// so the output must not depend on inline scripts: the production policy forbids them.
export default defineConfig({
  root: "web",
  plugins: [simplifiedPhrases()],
  base: "/",
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    rollupOptions: {
      input: { index: "web/index.html" },
    },
  },
  server: { host: "127.0.0.1", port: 1420, strictPort: true },
});
