// @vitest-environment jsdom
import { act } from "react";
import { afterEach, expect, it, vi } from "vitest";
import { render, type Rendered } from "../../shell/testing/render";
import { createWorkspaceStore } from "../../tasks/store/workspaceStore";
import { createWorkspace } from "../../tasks/workspace";
import { ErrorBoundary } from "./ErrorBoundary";

let view: Rendered | undefined;

afterEach(async () => {
  await view?.unmount();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function Broken(): never {
  throw new Error("render failed");
}

it("shows its screen when a child fails, and reloads even while the store cannot save", async () => {
  const reload = vi.fn();
  vi.stubGlobal("location", { reload });
  const logged = vi.spyOn(console, "error").mockImplementation(() => {});
  const store = createWorkspaceStore(createWorkspace(), async () => {
    throw new Error("disk full");
  });
  store.update((document) => ({ ...document, settings: { ...document.settings, theme: "dark" } }));
  view = await render(
    <ErrorBoundary store={store}>
      <Broken />
    </ErrorBoundary>,
  );
  const screen = view.container.querySelector("main.boot-error[role=alert]")!;
  expect(screen.querySelector("h1")?.textContent).toBe("Something went wrong");
  expect(logged).toHaveBeenCalledWith(
    "Vellacor render error",
    expect.any(Error),
    expect.any(String),
  );

  await act(async () => {
    screen.querySelector<HTMLButtonElement>("button.primary")!.click();
  });
  await vi.waitFor(() => expect(reload).toHaveBeenCalledTimes(1));
  expect(store.getSnapshot().status).toBe("error");
});
