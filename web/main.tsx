import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { WorkspaceProbe } from "./shell/WorkspaceProbe";
import { markPlatform } from "./shell/theme/rootAttributes";

markPlatform();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <WorkspaceProbe />
  </StrictMode>,
);
