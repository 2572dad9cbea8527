// Writes the workspace document of 2,000 tasks (a quarter recurring) to the given file.
//   node tests/e2e/largeWorkspace.mjs FILE
import fs from "node:fs";
import { largeTaskList } from "../../bench/largeWorkspace.mjs";
import { storedWorkspace } from "./browser/storedWorkspace.mjs";

fs.writeFileSync(process.argv[2], JSON.stringify(storedWorkspace({ tasks: largeTaskList() })));
