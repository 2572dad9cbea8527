import { useEffect, useState } from "react";
import { readWorkspace, writeWorkspace } from "./bridge";
import { loadLocale, negotiateLocale, preferredLanguages } from "./localisation";
import { Mascot } from "./mascot/Mascot";
import { applyLocale, applyTheme } from "./theme/rootAttributes";

type ProbeState =
  { kind: "loading" } | { kind: "ready"; stored: boolean } | { kind: "error"; message: string };

type StoredSettings = { locale?: unknown; theme?: unknown };

// Reads the stored workspace through the desktop bridge and writes it back, so the page
// proves the whole road to the stored file (or, in a browser, to local storage), and
// dresses the page in the stored language and theme. The real start-up replaces this view.
export function WorkspaceProbe() {
  const [state, setState] = useState<ProbeState>({ kind: "loading" });

  useEffect(() => {
    let cancelled = false;
    (async () => {
      try {
        const stored = await readWorkspace();
        const document =
          stored && typeof stored === "object"
            ? (stored as Record<string, unknown>)
            : { version: 2 };
        const settings = (document.settings ?? {}) as StoredSettings;
        const locale =
          typeof settings.locale === "string"
            ? settings.locale
            : negotiateLocale(preferredLanguages());
        await loadLocale(locale);
        applyLocale(locale);
        applyTheme(typeof settings.theme === "string" ? settings.theme : "system");
        await writeWorkspace(document);
        if (!cancelled) setState({ kind: "ready", stored: stored !== null });
      } catch (error) {
        if (!cancelled) setState({ kind: "error", message: String(error) });
      }
    })();
    return () => {
      cancelled = true;
    };
  }, []);

  return (
    <main className="desktop-workspace">
      <div className="workspace-main">
        <section className="workspace-card probe-card">
          <Mascot mood={state.kind === "error" ? "concerned" : "idle"} />
          <h1>Vellacor</h1>
          <p
            className={state.kind === "error" ? "workspace-error" : "workspace-notice"}
            data-probe={state.kind}
          >
            {describe(state)}
          </p>
        </section>
      </div>
    </main>
  );
}

function describe(state: ProbeState): string {
  switch (state.kind) {
    case "loading":
      return "Reading the workspace…";
    case "ready":
      return state.stored
        ? "A stored workspace was read and saved."
        : "No workspace was stored; a new one was saved.";
    case "error":
      return `The workspace could not be read or saved: ${state.message}`;
  }
}
