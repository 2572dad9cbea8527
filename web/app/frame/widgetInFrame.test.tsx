// @vitest-environment jsdom
// The widget's switch on the settings page inside the desktop shell: absent under this
// shell's user agent, and on Windows refused by this platform's native side with the banner.
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, settle, type FakeShell } from "../../shell/testing/fakeShell";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";

const WEBKITGTK =
  "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15";
const WINDOWS =
  "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36";
const LABEL = "Show today’s tasks on the desktop";

let shell: FakeShell;
let view: Rendered | undefined;
const userAgent = Object.getOwnPropertyDescriptor(Navigator.prototype, "userAgent")!;

afterEach(async () => {
  await view?.unmount();
  view = undefined;
  document.body.innerHTML = "";
  vi.unstubAllGlobals();
  Object.defineProperty(Navigator.prototype, "userAgent", userAgent);
});

// The page's modules read the user agent when they load, so each case loads them afresh.
async function showSettings(agent: string) {
  Object.defineProperty(Navigator.prototype, "userAgent", { get: () => agent, configurable: true });
  shell = installFakeShell();
  shell.answer("get_autostart", () => false);
  shell.answer("window_is_maximized", () => false);
  shell.answer("window_inner_size", () => ({ width: 1180, height: 780, scaleFactor: 1 }));
  shell.answer("window_work_area", () => null);
  vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia);
  // The frame's idle work (the parcel ledger) is not part of these cases; left to run, its
  // chunk could still be loading when the file ends and the environment is gone.
  vi.stubGlobal("requestIdleCallback", () => 0);
  vi.stubGlobal("cancelIdleCallback", () => {});
  vi.resetModules();
  const [{ ApplicationFrame }, { DesktopCloud }, { createWorkspaceStore }, { createWorkspace }] =
    await Promise.all([
      import("./ApplicationFrame"),
      import("../../cloud/desktopCloud"),
      import("../../tasks/store/workspaceStore"),
      import("../../tasks/workspace"),
    ]);
  const { loadLocale } = await import("../../shell/localisation");
  await Promise.all([loadLocale("en"), import("../../settings/SettingsPage")]);
  const store = createWorkspaceStore(createWorkspace("en"), async () => {});
  view = await render(<ApplicationFrame store={store} cloud={new DesktopCloud(store)} />);
  const settings = view.container.querySelector<HTMLElement>(
    '.sidebar-nav-button[data-page="settings"]',
  )!;
  await act(async () => settings.click());
  await vi.waitFor(() =>
    expect(view!.container.querySelector(".workspace-settings")).not.toBeNull(),
  );
  await act(() => settle());
}

const widgetSwitch = () =>
  [...view!.container.querySelectorAll("label.settings-row")]
    .find((row) => row.querySelector("span")?.textContent === LABEL)
    ?.querySelector("input");
const widgetCommands = () => shell.commands().filter((command) => command.includes("widget"));

describe("the desktop widget's switch", () => {
  it("is absent under this shell's user agent, and nothing asks for the widget", async () => {
    await showSettings(WEBKITGTK);
    expect(widgetSwitch()).toBeUndefined();
    expect(widgetCommands()).toEqual([]);
  }, 60_000);

  it("on Windows shows the refusal of switching on and ends unchecked", async () => {
    await showSettings(WINDOWS);
    shell.answer("set_desktop_widget", () => {
      shell.emit("desktop-widget-changed", false);
      return Promise.reject(new Error("The desktop widget is only available on Windows."));
    });
    await vi.waitFor(() => expect(widgetSwitch()?.disabled).toBe(false));
    expect(widgetSwitch()!.checked).toBe(false);
    await act(async () => {
      widgetSwitch()!.click();
      await settle();
    });
    expect(shell.calls.find((call) => call.command === "set_desktop_widget")?.args).toEqual({
      enabled: true,
    });
    expect(widgetSwitch()!.checked).toBe(false);
    expect(view!.container.textContent).toContain(
      "Could not show the desktop widget. Please retry.",
    );
    expect(widgetCommands()).not.toContain("publish_desktop_widget");
  }, 60_000);
});
