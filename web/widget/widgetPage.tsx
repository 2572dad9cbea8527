// The widget window's page: its own entry, so the main page never loads it.
import { createRoot } from "react-dom/client";
import { markShell } from "../shell/theme/rootAttributes";
import { DesktopWidgetView } from "./DesktopWidgetView";
import { nativeWidgetBridge } from "./widgetPageBridge";

markShell();
createRoot(document.getElementById("root")!).render(
  <DesktopWidgetView bridge={nativeWidgetBridge} />,
);
