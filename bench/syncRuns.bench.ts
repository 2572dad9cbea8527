// Times sync runs against the backend stand-in: the first full sync of 2,000 tasks (500
// recurring) into an empty device, and a run over the same account when nothing changed.
// Prints figures; asserts nothing about time.
import { expect, test } from "vitest";
import { largeTaskList } from "./largeWorkspace.mjs";
import { DesktopCloud } from "../web/cloud/desktopCloud";
import { taskRowForUpload } from "../web/cloud/sync/taskRows";
import { createWorkspaceStore } from "../web/tasks/store/workspaceStore";
import type { Task } from "../web/tasks/taskTypes";
import { createWorkspace } from "../web/tasks/workspace";
import { rest, signUpUser, startBuiltBackend } from "../tests/cloud/backendProcess";

const RUNS = 7;
const median = (values: number[]) => [...values].sort((a, b) => a - b)[values.length >> 1];

test("sync runs of 2,000 tasks", async () => {
  const backend = await startBuiltBackend();
  try {
    const user = await signUpUser(backend);
    const tasks = largeTaskList() as Task[];
    const rows = tasks.map((task) => taskRowForUpload(task, user.id));
    for (let start = 0; start < rows.length; start += 500) {
      await rest(backend, user.token, "POST", "/rest/v1/tasks", rows.slice(start, start + 500));
    }
    const store = createWorkspaceStore(createWorkspace("en"), async () => {});
    const cloud = new DesktopCloud(store, {
      fetch: (url, init) => fetch(url, init),
      config: { url: backend.url, anonKey: backend.anonKey, chinaUrl: "" },
      mainlandChina: () => false,
      readSession: async () => null,
      writeSession: async () => {},
    });
    const sync = cloud.sync;
    cloud.sync = async () => {};
    await cloud.login(user.email, user.password);
    cloud.sync = sync;

    let started = performance.now();
    await cloud.sync(false);
    const first = performance.now() - started;
    const account = store.getSnapshot().data.accounts[store.getSnapshot().data.owner];
    expect(account.tasks.length).toBe(tasks.length);
    expect(cloud.getSnapshot().sync).toBe("idle");

    const unchanged: number[] = [];
    for (let run = 0; run < RUNS; run += 1) {
      started = performance.now();
      await cloud.sync(false);
      unchanged.push(performance.now() - started);
    }
    console.log(
      `first full sync of 2,000 tasks (500 recurring): ${first.toFixed(0)} ms (aim <= 3000 ms)`,
    );
    console.log(
      `sync run with nothing changed, 2,000 tasks: median ${median(unchanged).toFixed(1)} ms (aim <= 150 ms)`,
    );
  } finally {
    await backend.stop();
  }
});
