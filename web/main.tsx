import { startEarly } from "./app/startup/earlyStart";
import { markPlatform } from "./shell/theme/rootAttributes";

markPlatform();
// The stored workspace is read while the rest of the page's code is fetched and run.
const early = startEarly();
void import("./app/startup/startPage").then(({ startMainPage }) => startMainPage(early));
