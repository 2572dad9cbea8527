import { describe, expect, it } from "vitest";
import type { Reminder } from "../shell/bridge/reminders";
import { createReminderWriter } from "./reminderWriter";

const list = (id: string): Reminder[] => [{ id, title: id, body: "", at: 1 }];

/** A write function whose calls the test settles one by one. */
function fakeNative() {
  const calls: { owner: string; ids: string[]; resolve: () => void; reject: (e: Error) => void }[] =
    [];
  let active = 0;
  let mostActive = 0;
  const write = (owner: string, reminders: readonly Reminder[]) =>
    new Promise<void>((resolve, reject) => {
      active += 1;
      mostActive = Math.max(mostActive, active);
      const done = () => (active -= 1);
      calls.push({
        owner,
        ids: reminders.map((reminder) => reminder.id),
        resolve: () => (done(), resolve()),
        reject: (error) => (done(), reject(error)),
      });
    });
  return { write, calls, mostActive: () => mostActive };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("createReminderWriter", () => {
  it("writes an unchanged list once", async () => {
    const native = fakeNative();
    const send = createReminderWriter(native.write);
    const first = send("me", list("a"));
    const second = send("me", list("a"));
    await settle();
    native.calls[0].resolve();
    await Promise.all([first, second]);
    await send("me", list("a"));
    expect(native.calls.map((call) => call.ids)).toEqual([["a"]]);
  });

  it("writes the same list again for another owner", async () => {
    const native = fakeNative();
    const send = createReminderWriter(native.write);
    const first = send("me", []);
    await settle();
    native.calls[0].resolve();
    await first;
    const second = send("you", []);
    await settle();
    native.calls[1].resolve();
    await second;
    expect(native.calls.map((call) => call.owner)).toEqual(["me", "you"]);
  });

  it("collapses lists sent during a write into the newest, never two in flight", async () => {
    const native = fakeNative();
    const send = createReminderWriter(native.write);
    const promises = [send("me", list("a"))];
    await settle();
    promises.push(send("me", list("b")), send("me", list("c")), send("me", list("d")));
    await settle();
    expect(native.calls).toHaveLength(1);
    native.calls[0].resolve();
    await settle();
    expect(native.calls.map((call) => call.ids)).toEqual([["a"], ["d"]]);
    native.calls[1].resolve();
    await Promise.all(promises);
    expect(native.mostActive()).toBe(1);
  });

  it("rejects after a failed write and sends the same list again next time", async () => {
    const native = fakeNative();
    const send = createReminderWriter(native.write);
    const first = send("me", list("a"));
    await settle();
    native.calls[0].reject(new Error("disk full"));
    await expect(first).rejects.toThrow("disk full");
    const retry = send("me", list("a"));
    await settle();
    native.calls[1].resolve();
    await retry;
    expect(native.calls.map((call) => call.ids)).toEqual([["a"], ["a"]]);
  });

  it("resolves when a newer list is written after an older one failed", async () => {
    const native = fakeNative();
    const send = createReminderWriter(native.write);
    const first = send("me", list("a"));
    await settle();
    const second = send("me", list("b"));
    native.calls[0].reject(new Error("busy"));
    await settle();
    native.calls[1].resolve();
    await expect(Promise.all([first, second])).resolves.toBeDefined();
    await send("me", list("b"));
    expect(native.calls).toHaveLength(2);
  });

  it("survives a write function that throws at once", async () => {
    let calls = 0;
    const send = createReminderWriter(() => {
      calls += 1;
      if (calls === 1) throw new Error("no channel");
      return Promise.resolve();
    });
    await expect(send("me", list("a"))).rejects.toThrow("no channel");
    await send("me", list("b"));
    expect(calls).toBe(2);
  });
});
