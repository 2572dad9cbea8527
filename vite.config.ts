import { fileURLToPath } from "node:url";
import { build, defineConfig, type LogLevel, type Plugin } from "vite";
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

// Some packages mark their modules with the React server-components directive "use client".
// The page is rendered in the browser only, where the directive means nothing, so it is
// taken off before bundling (the bundler would otherwise report every one it cannot keep).
// The directive stands in the module's prologue, after any comments and "use strict".
const USE_CLIENT =
  /^((?:\s|\/\*[\s\S]*?\*\/|\/\/[^\n]*\n|(["'])use strict\2;?)*)(["'])use client\3;?/;

export function clientOnlyDirectives(): Plugin {
  return {
    name: "vellacor-client-only-directives",
    apply: "build",
    transform: {
      filter: { id: /node_modules/, code: "use client" },
      handler: (code) => (USE_CLIENT.test(code) ? code.replace(USE_CLIENT, "$1") : null),
    },
  };
}

// The widget window's page is built on its own once the main page is written, into the
// same folder: it shares no chunk with the main page, so nothing of it changes what the
// main page loads.
function widgetPage(): Plugin {
  let logLevel: LogLevel | undefined;
  return {
    name: "vellacor-widget-page",
    apply: "build",
    configResolved: (config) => void (logLevel = config.logLevel),
    closeBundle: async () => {
      await build({
        configFile: false,
        root: "web",
        base: "/",
        logLevel,
        plugins: [clientOnlyDirectives()],
        build: {
          outDir: "../dist",
          emptyOutDir: false,
          modulePreload: { polyfill: false },
          assetsInlineLimit: 0,
          rollupOptions: {
            input: { widget: fileURLToPath(new URL("web/widget.html", import.meta.url)) },
          },
        },
      });
    },
  };
}

// What the page's entry imports at once after its own few modules (web/main.tsx) is kept as
// one chunk, as it was while the entry imported it statically: split by which lazy chunks
// share each module, it would be some forty small files.
const ENTRY = fileURLToPath(new URL("web/main.tsx", import.meta.url));
const START_UP = fileURLToPath(new URL("web/app/startup/startPage.tsx", import.meta.url));

type ModuleGraph = { getModuleInfo(id: string): { importedIds: readonly string[] } | null };

function staticClosure(root: string, graph: ModuleGraph): Set<string> {
  const found = new Set<string>();
  const pending = [root];
  for (let id = pending.pop(); id !== undefined; id = pending.pop()) {
    if (found.has(id)) continue;
    found.add(id);
    pending.push(...(graph.getModuleInfo(id)?.importedIds ?? []));
  }
  return found;
}

// The modules of a chunk: those a root imports, at any depth, less those the entry does.
function chunkOf(name: string, root: string): (id: string, graph: ModuleGraph) => string | null {
  let members: Set<string> | undefined;
  return (id, graph) => {
    if (!members) {
      const entry = root === ENTRY ? new Set<string>() : staticClosure(ENTRY, graph);
      members = new Set([...staticClosure(root, graph)].filter((each) => !entry.has(each)));
    }
    return members.has(id) ? name : null;
  };
}

// The built pages are embedded into the native program (see scripts/embed-assets.mjs),
// so the output must not depend on inline scripts: the production policy forbids them.
export default defineConfig({
  root: "web",
  plugins: [simplifiedPhrases(), clientOnlyDirectives(), widgetPage()],
  base: "/",
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    // Which chunk holds which module (read by bench/first-load-size.mjs); not embedded.
    manifest: true,
    rollupOptions: {
      input: { index: fileURLToPath(new URL("web/index.html", import.meta.url)) },
      output: {
        codeSplitting: {
          groups: [
            { name: chunkOf("entry", ENTRY), debugName: "entry", priority: 2 },
            { name: chunkOf("startPage", START_UP), debugName: "startPage", priority: 1 },
          ],
        },
      },
    },
  },
  server: { host: "127.0.0.1", port: 1420, strictPort: true },
});
