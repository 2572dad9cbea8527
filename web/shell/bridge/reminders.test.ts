import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../testing/fakeShell";
import { memoryStorage } from "../testing/memoryStorage";

const HOUR = 3_600_000;
const NOW = Date.UTC(2025, 4, 10, 9, 0, 0);

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("reminders in the browser preview", () => {
  let shown: { title: string; body?: string }[];
  let reminders: typeof import("./reminders");

  beforeEach(async () => {
    vi.useFakeTimers({ now: NOW });
    vi.resetModules();
    shown = [];
    vi.stubGlobal("sessionStorage", memoryStorage());
    vi.stubGlobal(
      "Notification",
      class {
        static permission = "granted";
        constructor(title: string, options?: { body?: string }) {
          shown.push({ title, body: options?.body });
        }
      },
    );
    reminders = await import("./reminders");
  });

  it("shows due reminders once, and only marks those more than a day overdue", async () => {
    const list = [
      { id: "old", title: "Old", at: NOW - 25 * HOUR },
      { id: "due", title: "Due", body: "now", at: NOW - 60_000 },
      { id: "soon", title: "Soon", at: NOW + 7_000 },
    ];
    await reminders.setReminders("guest", list);
    expect(shown).toEqual([]);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(shown).toEqual([{ title: "Due", body: "now" }]);
    const mark = 'vellacor-preview-reminder:["guest","old",' + (NOW - 25 * HOUR) + "]";
    expect(sessionStorage.getItem(mark)).toBe("delivered");
    await vi.advanceTimersByTimeAsync(5_000);
    expect(shown.map((n) => n.title)).toEqual(["Due", "Soon"]);
    expect(shown[1].body).toBe("");

    // The same list handed over again in this session shows nothing again.
    await reminders.setReminders("guest", list);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(shown).toHaveLength(2);
  });

  it("stops the previous delivery when a new list arrives", async () => {
    await reminders.setReminders("guest", [{ id: "a", title: "A", at: NOW + 1_000 }]);
    await reminders.setReminders("guest", []);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(shown).toEqual([]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("needs the browser's permission to notify", async () => {
    vi.stubGlobal("Notification", { permission: "denied" });
    await expect(reminders.notify("t", "b")).rejects.toThrow(
      "Browser notification permission is unavailable.",
    );
  });
});

describe("reminders in the shell", () => {
  it("hands the list over with an empty body where there is none", async () => {
    vi.resetModules();
    const shell = installFakeShell();
    const { setReminders } = await import("./reminders");
    await setReminders("guest", [{ id: "r", title: "T", at: 5 }]);
    expect(shell.calls).toEqual([
      {
        command: "set_reminders",
        args: { ownerId: "guest", reminders: [{ id: "r", title: "T", body: "", at: 5 }] },
      },
    ]);
  });
});
