import { useEffect, useState } from "react";
import { nativeChannel } from "./nativeChannel";

type ProbeState =
  | { kind: "loading" }
  | { kind: "preview" }
  | { kind: "ready"; stored: boolean; saved: boolean }
  | { kind: "error"; message: string };

// Reads the stored workspace through the command channel and writes it back, so the page
// proves the whole road to the stored file. The real start-up replaces this view.
export function WorkspaceProbe() {
  const [state, setState] = useState<ProbeState>({ kind: "loading" });

  useEffect(() => {
    const channel = nativeChannel();
    if (!channel) {
      setState({ kind: "preview" });
      return;
    }
    let cancelled = false;
    (async () => {
      try {
        const stored = await channel.invoke("read_workspace");
        const document =
          stored && typeof stored === "object"
            ? (stored as Record<string, unknown>)
            : { version: 2 };
        await channel.invoke("write_workspace", { value: document });
        if (!cancelled) setState({ kind: "ready", stored: stored !== null, saved: true });
      } catch (error) {
        if (!cancelled) setState({ kind: "error", message: String(error) });
      }
    })();
    return () => {
      cancelled = true;
    };
  }, []);

  return (
    <main style={{ fontFamily: "system-ui, sans-serif", padding: 32 }}>
      <h1>Vellacor</h1>
      <p data-probe={state.kind}>{describe(state)}</p>
    </main>
  );
}

function describe(state: ProbeState): string {
  switch (state.kind) {
    case "loading":
      return "Reading the workspace…";
    case "preview":
      return "Browser preview: the desktop shell is not available.";
    case "ready":
      return state.stored
        ? "A stored workspace was read and saved."
        : "No workspace was stored; a new one was saved.";
    case "error":
      return `The workspace could not be read or saved: ${state.message}`;
  }
}
