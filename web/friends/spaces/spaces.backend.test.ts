// @vitest-environment jsdom
// Two users in the spaces panel against the local stand-in backend: one creates a group, the
// other joins it by its code, both see an added entry, and each marks a duty done on their own
// calendar day across the UTC date line (one computer eight hours ahead of UTC, the other five
// behind).
import { act, createElement } from "react";
import { afterAll, afterEach, beforeAll, expect, it, vi } from "vitest";
import {
  signedInClient,
  startLocalBackend,
  type LocalBackend,
  type TestClient,
} from "../../cloud/testing/localBackend";
import { readGroupState } from "../../cloud/spaces/spaceState";
import { render, type Rendered } from "../../shell/testing/render";
import { SpacesPanel } from "./SpacesPanel";

let backend: LocalBackend;
const views: Rendered[] = [];
const zone = process.env.TZ;

beforeAll(async () => {
  backend = await startLocalBackend();
}, 240_000);

afterEach(async () => {
  for (const view of views.splice(0)) await view.unmount();
  vi.useRealTimers();
  process.env.TZ = zone;
});

afterAll(() => backend?.stop());

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 50)));

async function until(check: () => boolean) {
  for (let tries = 0; tries < 100 && !check(); tries += 1) await settle();
  expect(check()).toBe(true);
}

async function panel(client: TestClient) {
  const view = await render(
    createElement(SpacesPanel, {
      userId: client.cloud.getSnapshot().user!.id,
      rpc: client.cloud.cloudRpc,
      locale: "en",
      todayDone: 0,
      todayTotal: 0,
    }),
  );
  views.push(view);
  await settle();
  return view.container;
}

function field(root: HTMLElement, label: string): HTMLInputElement {
  return root.querySelector(`input[aria-label="${label}"]`) as HTMLInputElement;
}

function button(root: HTMLElement, text: string): HTMLButtonElement {
  const found = [...root.querySelectorAll("button")].find(
    (item) => item.textContent === text || item.getAttribute("aria-label") === text,
  );
  if (!found) throw new Error(`no button ${text}`);
  return found;
}

async function type(input: HTMLInputElement, value: string) {
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

const idle = (root: HTMLElement) => root.querySelector("[aria-busy=true]") === null;

async function click(root: HTMLElement, text: string) {
  await act(async () => button(root, text).click());
  await until(() => idle(root));
}

/** Clicks at the given instant, on a computer whose clock is in `timeZone`. */
async function clickAt(root: HTMLElement, text: string, instant: string, timeZone: string) {
  process.env.TZ = timeZone;
  vi.useFakeTimers({ now: Date.parse(instant), toFake: ["Date"] });
  await act(async () => button(root, text).click());
  vi.useRealTimers();
  await until(() => idle(root));
}

it("a group shared by two, with a duty done on each member's own day", async () => {
  const anna = await signedInClient(backend);
  const ben = await signedInClient(backend);
  const annaPanel = await panel(anna);
  const benPanel = await panel(ben);

  await type(field(annaPanel, "New group name"), "Flat 4B");
  await click(annaPanel, "Create");
  expect(annaPanel.querySelector(".cloud-feedback")?.textContent).toBe("Created");
  await click(annaPanel, "Invite Code");
  const code = annaPanel.querySelector(".space-detail-box .pill")!.textContent!;

  await type(field(benPanel, "Group invite code"), ` ${code.toLowerCase()}! `);
  await click(benPanel, "Join");
  expect(benPanel.querySelector(".space-detail-box h3")?.textContent).toBe("Flat 4B (2)");

  await type(field(benPanel, "Add list item"), "Dish soap");
  await click(benPanel, "Add · Add list item");
  await type(field(annaPanel, "New duty"), "Plants");
  await click(annaPanel, "Add · New duty");
  await click(annaPanel, "Refresh");
  await click(benPanel, "Refresh");
  for (const root of [annaPanel, benPanel]) {
    expect(root.querySelector(".space-detail-box")?.textContent).toContain("Dish soap");
    expect(root.querySelector(".space-detail-box")?.textContent).toContain("Plants");
  }

  // 23:00 UTC on the 16th is 07:00 on the 17th for Anna, eight hours ahead.
  await clickAt(annaPanel, "Done", "2026-12-16T23:00:00Z", "Asia/Shanghai");
  const afterAnna = readGroupState(await ben.cloud.cloudRpc("group_get_state")).spaces[0];
  const raw = async (client: TestClient) =>
    ((await client.cloud.cloudRpc("group_get_state")) as any).spaces[0].chores[0].doneDays;
  expect(afterAnna.chores[0].title).toBe("Plants");
  expect(await raw(ben)).toEqual(["2026-12-17"]);

  // 01:00 UTC on the 17th is still 20:00 on the 16th for Ben, five hours behind.
  await clickAt(benPanel, "Done", "2026-12-17T01:00:00Z", "America/Bogota");
  expect(await raw(anna)).toEqual(["2026-12-17", "2026-12-16"]);
  expect(annaPanel.querySelector(".cloud-error")?.textContent).toBe("");
  expect(benPanel.querySelector(".cloud-error")?.textContent).toBe("");
}, 60_000);
