// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render, type Rendered } from "../shell/testing/render";
import { createTask } from "../tasks/taskRecord";
import type { Task } from "../tasks/taskTypes";
import { CloudAttachmentSpacePanel, type SpaceCloud } from "./CloudAttachmentSpacePanel";
import {
  deleteCloudAttachments,
  loadCloudAttachmentInventory,
  writeAttachmentSyncWindow,
} from "./cloudInventory";
import { formatBytes } from "./cloudSpaceCopy";
import {
  bytes,
  fakeSpace,
  memoryStore,
  OWNER,
  photoEntry,
  USER,
  type FakeSpace,
  type MemoryStore,
} from "./testing/fakeSpace";

const NOW = Date.parse("2026-05-04T09:00:00Z");
const DAY = 86_400_000;

let view: Rendered | undefined;
let space: FakeSpace;
let store: MemoryStore;
let tasks: Task[];

afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

beforeEach(() => {
  space = fakeSpace();
  store = memoryStore();
  tasks = [];
});

const settle = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

// The cloud client's members over the inventory functions and the fake space.
function spaceCloud(): SpaceCloud & { deletions: number } {
  const options = { owner: OWNER, userId: USER, request: space.request, ensure: () => {} };
  const cloud = {
    deletions: 0,
    fetchCloudAttachmentInventory: () => loadCloudAttachmentInventory({ ...options, tasks, store }),
    deleteCloudAttachmentBackups: async (
      items: Parameters<SpaceCloud["deleteCloudAttachmentBackups"]>[0],
    ) => {
      cloud.deletions += 1;
      return deleteCloudAttachments({ ...options, items });
    },
    saveAttachmentSyncWindow: (days: unknown) =>
      writeAttachmentSyncWindow({ ...options, windowDays: days }),
  };
  return cloud;
}

/** A task with one photo stored in the cloud, its original here or not. */
function backedUp(title: string, id: string, size: number, local: boolean, ageDays = 10) {
  const entry = photoEntry(id, "t", size, {
    createdAt: new Date(NOW - ageDays * DAY).toISOString(),
  });
  const task: Task = { ...createTask({ title }), attachments: [entry] };
  tasks.push(task);
  const createdAt = entry.createdAt;
  space.objects.set(`${USER}/${id}.jpg`, { bytes: bytes(size), type: "image/jpeg", createdAt });
  if (local)
    store.files.set(`${OWNER}/${task.id}/${id}`, { mimeType: "image/jpeg", bytes: bytes(size) });
  return task;
}

function leftover(id: string, size: number) {
  space.objects.set(`${USER}/${id}.jpg`, { bytes: bytes(size), type: "image/jpeg" });
}

async function show(
  cloud: SpaceCloud,
  state: Parameters<typeof CloudAttachmentSpacePanel>[0]["state"] = {},
  locale = "en",
  confirm?: (question: string) => boolean,
) {
  view = await render(
    <CloudAttachmentSpacePanel
      cloud={cloud}
      state={state}
      locale={locale}
      confirm={confirm}
      now={() => NOW}
    />,
  );
  await settle();
  return view.container;
}

function button(container: HTMLElement, label: string | RegExp): HTMLButtonElement {
  const found = [...container.querySelectorAll("button")].find((element) =>
    typeof label === "string"
      ? element.textContent === label
      : label.test(element.textContent ?? ""),
  );
  if (!found) throw new Error(`no button ${label}`);
  return found;
}

async function click(element: HTMLElement) {
  await act(async () => element.click());
  await settle();
}

const titles = (container: HTMLElement) =>
  [...container.querySelectorAll(".cloud-space-item-title")].map((node) => node.textContent);

describe("the cloud attachment space card", () => {
  it("starts closed and sends nothing while the space has room", async () => {
    const container = await show(spaceCloud(), {
      attachmentQuotaUsage: { usedBytes: 1_572_864, limitBytes: 524_288_000, objectCount: 1 },
    });
    expect(space.calls).toEqual([]);
    expect(container.querySelector(".cloud-space-usage")?.textContent).toBe("1.5 MB / 500 MB");
    expect(container.textContent).toContain("Removing cloud backups frees cloud space");
    expect(container.textContent).not.toContain("Storage Full");
    expect(button(container, "Manage Cloud Backups").getAttribute("aria-expanded")).toBe("false");
  });

  it("starts open and loads the list when the space is full", async () => {
    backedUp("Receipts", "r1", 2_000, true);
    const container = await show(spaceCloud(), { attachmentQuotaExceeded: true });
    expect(container.textContent).toContain("Storage Full");
    expect(container.textContent).toContain("Your 500 MB cloud attachment quota is full.");
    expect(titles(container)).toEqual(["Receipts"]);
    expect(container.querySelector(".cloud-space-bar > span")?.className).toBe("is-full");
  });

  it("shows leftovers first and removes them after asking the plain question", async () => {
    backedUp("Big receipt", "big", 900_000, true);
    leftover("gone", 4_000);
    const cloud = spaceCloud();
    const confirm = vi.fn(() => true);
    const container = await show(cloud, {}, "en", confirm);
    await click(button(container, "Manage Cloud Backups"));
    expect(titles(container)).toEqual(["Leftover cloud backup", "Big receipt"]);
    expect(container.textContent).toContain(
      "1 leftover cloud file(s) with no matching task (4 KB)",
    );

    await click(button(container, "Clean Leftover Files"));

    expect(confirm).toHaveBeenCalledWith(
      "Remove 1 cloud backup(s) and free 4 KB? Local originals on this device stay untouched and text sync continues.",
    );
    expect(space.objects.has(`${USER}/gone.jpg`)).toBe(false);
    expect(space.exclusions).toEqual([]);
    expect(container.querySelector(".cloud-space-result")?.textContent).toBe(
      "Removed 1 cloud backup(s), freeing 4 KB.",
    );
    expect(titles(container)).toEqual(["Big receipt"]);
  });

  it("warns about items with no original here and excludes them from later uploads", async () => {
    backedUp("Only in the cloud", "c1", 3_000, false);
    backedUp("Kept here", "k1", 1_000, true);
    const confirm = vi.fn(() => true);
    const container = await show(spaceCloud(), { attachmentQuotaExceeded: true }, "en", confirm);
    for (const box of container.querySelectorAll<HTMLInputElement>(".cloud-space-list input")) {
      await click(box);
    }
    await click(button(container, "Remove 2 cloud backup(s) (4 KB)"));
    expect(confirm).toHaveBeenCalledWith(
      "Remove 2 cloud backup(s) (4 KB)? Warning: 1 item(s) have no local original on this device and cannot be recovered once deleted.",
    );
    expect(space.exclusions.sort()).toEqual([`${USER}/c1.jpg`, `${USER}/k1.jpg`]);
    expect(space.objects.size).toBe(0);
  });

  it("asks nothing and deletes nothing when the question is declined", async () => {
    leftover("gone", 10);
    const cloud = spaceCloud();
    const container = await show(cloud, { attachmentQuotaExceeded: true }, "en", () => false);
    await click(button(container, "Clean Leftover Files"));
    expect(cloud.deletions).toBe(0);
    expect(space.objects.size).toBe(1);
  });

  it("filters, and selects safely only what has an original here or is a leftover", async () => {
    backedUp("Cloud copy only", "c1", 6_000_000, false);
    backedUp("Small", "s1", 100, true);
    leftover("gone", 10);
    const container = await show(spaceCloud(), { attachmentQuotaExceeded: true });
    await click(button(container, "Large (>5MB)"));
    expect(titles(container)).toEqual(["Cloud copy only"]);
    await click(button(container, "Cloud only"));
    expect(titles(container)).toEqual(["Cloud copy only"]);
    await click(button(container.querySelector(".cloud-space-controls")!, "All"));
    await click(button(container, "Safe Select (local kept)"));
    const checked = [
      ...container.querySelectorAll<HTMLInputElement>(".cloud-space-list input"),
    ].map((box) => box.checked);
    expect(titles(container)).toEqual(["Leftover cloud backup", "Cloud copy only", "Small"]);
    expect(checked).toEqual([true, false, true]);
    expect(button(container, "Unselect all")).toBeTruthy();
  });

  it("saves a new window, offers the backups older than it, and ignores the current one", async () => {
    backedUp("Old photo", "o1", 5_000, true, 200);
    backedUp("New photo", "n1", 5_000, true, 20);
    const container = await show(spaceCloud(), { attachmentQuotaExceeded: true });
    const writes = () => space.lines().filter((line) => line.startsWith("POST /rest/v1/account"));
    await click(button(container, "All"));
    expect(writes()).toHaveLength(0);

    await click(button(container, "Last 6 mo"));
    expect(writes()).toHaveLength(1);
    expect(space.windowDays).toBe(180);
    expect(button(container, "Last 6 mo").getAttribute("aria-pressed")).toBe("true");
    expect(container.textContent).toContain(
      "1 cloud backup(s) older than window (5 KB, local copies kept)",
    );
  });

  it("shows the load failure and keeps the card", async () => {
    space.failAll = 500;
    const container = await show(spaceCloud(), { attachmentQuotaExceeded: true });
    expect(container.querySelector(".cloud-space-error")?.textContent).toBe(
      "Could not load cloud attachment list right now.",
    );
  });

  it.each([
    ["zh-TW", "雲端附件空間", "管理雲端備份"],
    ["zh-CN", "云端附件空间", "管理云端备份"],
    ["zh-Hans-SG", "云端附件空间", "管理云端备份"],
    ["zh-HK", "雲端附件空間", "管理雲端備份"],
  ])("speaks %s", async (locale, title, manage) => {
    const container = await show(spaceCloud(), {}, locale);
    expect(container.querySelector("h2")?.textContent?.trim()).toBe(title);
    expect(button(container, manage)).toBeTruthy();
  });
});

describe("byte sizes", () => {
  it.each([
    [0, "0 B"],
    [Number.NaN, "0 B"],
    [1_023, "1023 B"],
    [1_024, "1 KB"],
    [1_536, "2 KB"],
    [1_048_576, "1.0 MB"],
    [1_572_864, "1.5 MB"],
    [104_857_600, "100 MB"],
    [157_286_400, "150 MB"],
  ])("%d bytes show as %s", (value, shown) => {
    expect(formatBytes(value)).toBe(shown);
  });
});
