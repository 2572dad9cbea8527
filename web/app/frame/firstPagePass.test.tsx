// @vitest-environment jsdom
// In a file of its own, so that no earlier test has shown the page's view already.
import { act } from "react";
import { createRoot } from "react-dom/client";
import { expect, it, vi } from "vitest";
import { DesktopCloud } from "../../cloud/desktopCloud";
import { loadLocale } from "../../shell/localisation";
import { fakeMatchMedia } from "../../shell/testing/render";
import { createWorkspaceStore } from "../../tasks/store/workspaceStore";
import { createWorkspace } from "../../tasks/workspace";
import { ApplicationFrame, FIRST_PAGE } from "./ApplicationFrame";
import { preloadPageView } from "./pageViews";

it("draws the first page in the frame's own first pass once its view has arrived", async () => {
  vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia);
  await Promise.all([loadLocale("en"), preloadPageView(FIRST_PAGE)]);
  const store = createWorkspaceStore(createWorkspace("en"), async () => {});
  const container = document.createElement("div");
  document.body.append(container);
  const root = createRoot(container);
  // One synchronous pass: a page that suspended would show nothing of its own yet.
  act(() => root.render(<ApplicationFrame store={store} cloud={new DesktopCloud(store)} />));
  expect(container.querySelector(".workspace-page-title")?.textContent).toBe("Today");
  await act(async () => root.unmount());
  vi.unstubAllGlobals();
}, 60_000);
