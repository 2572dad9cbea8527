// Tasks the backend cannot take, on two devices of one account: a pasted note with characters
// its storage cannot hold goes through cleaned, and a task it refuses is tried again by every run
// and named with the sync status until it goes through.
import { afterAll, beforeAll, expect, it } from "vitest";
import { createTask } from "../../web/tasks/taskRecord";
import { signUpUser, startBuiltBackend, type RunningBackend } from "./backendProcess";
import { makeDevice, syncIdle, type Device } from "./devices";

let backend: RunningBackend;

beforeAll(async () => {
  backend = await startBuiltBackend();
});

afterAll(async () => {
  await backend?.stop();
});

const task = (device: Device, id: string) => device.account().tasks.find((item) => item.id === id);

it("sends a pasted note cleaned and retries a refused task in every run until it goes through", async () => {
  const user = await signUpUser(backend);
  const a = makeDevice(backend);
  const b = makeDevice(backend);
  for (const device of [a, b]) await device.cloud.login(user.email, user.password);

  const pasted = createTask({ title: "Pasted note", note: "call\u0000 back \ud800" });
  // An estimate beyond the backend's integer column: a row it refuses (400).
  const huge = createTask({ title: "Huge estimate", estimatedMinutes: 3_000_000_000 });
  a.edit((account) => ({ ...account, tasks: [...account.tasks, pasted, huge] }));

  const triesOfHuge = () =>
    a.requests.filter(
      (request) => request.method !== "GET" && request.url.includes(`id=eq.${huge.id}`),
    ).length;
  // The first run, "Retry sync" and an automatic run all try it, and all end in the error.
  for (const forced of [false, true, false]) {
    await a.cloud.sync(forced).catch(() => {});
    expect(a.cloud.getSnapshot()).toMatchObject({
      sync: "error",
      error: "invalid",
      refusedTasks: ["Huge estimate"],
    });
  }
  expect(triesOfHuge()).toBe(3);

  await syncIdle(b);
  expect(task(b, pasted.id)?.note).toBe("call back \ufffd");
  expect(task(b, huge.id)).toBeUndefined();

  a.edit((account) => ({
    ...account,
    tasks: account.tasks.map((item) =>
      item.id === huge.id
        ? { ...item, estimatedMinutes: 45, updatedAt: new Date(Date.now() + 1_000).toISOString() }
        : item,
    ),
  }));
  await syncIdle(a);
  expect(a.cloud.getSnapshot().refusedTasks).toEqual([]);
  await syncIdle(b);
  expect(task(b, huge.id)?.estimatedMinutes).toBe(45);
});
