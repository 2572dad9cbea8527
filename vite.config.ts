import { defineConfig } from "vite";

// The built pages are embedded into the native program (see scripts/embed-assets.mjs),
// so the output must not depend on inline scripts: the production policy forbids them.
export default defineConfig({
  root: "web",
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
