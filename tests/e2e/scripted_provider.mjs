// The scripted AI and speech provider of the backend tests as a process, for the desktop tests:
// it queues the replies of the JSON file REPLIES, prints {"baseUrl"} as its first line, and
// keeps the requests it received in the JSON file REQUESTS, a file's bytes as their count.
//   node scripted_provider.mjs REPLIES REQUESTS   (after `npx tsc -p backend/tsconfig.json`)
import { readFileSync, writeFileSync } from "node:fs";

const [repliesFile, requestsFile] = process.argv.slice(2);
const { startScriptedProvider } = await import(
  new URL("../../backend/build/tests/scriptedProvider.js", import.meta.url)
);
const provider = await startScriptedProvider();
provider.queue(...JSON.parse(readFileSync(repliesFile, "utf8")));
console.log(JSON.stringify({ baseUrl: provider.baseUrl }));

const recorded = (key, value) => (key === "bytes" ? value.data.length : value);
let written = 0;
setInterval(() => {
  if (provider.requests.length === written) return;
  written = provider.requests.length;
  writeFileSync(requestsFile, JSON.stringify(provider.requests, recorded));
}, 100);
