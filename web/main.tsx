import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { WorkspaceProbe } from "./shell/WorkspaceProbe";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <WorkspaceProbe />
  </StrictMode>,
);
