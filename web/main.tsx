import { createRoot } from "react-dom/client";
import { markPlatform } from "./shell/theme/rootAttributes";
import { startPage } from "./app/startup/startPage";

markPlatform();
void startPage(createRoot(document.getElementById("root")!));
