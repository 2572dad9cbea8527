// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../shell/testing/fakeShell";
import { render, type Rendered } from "../../shell/testing/render";

const LINUX = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)";
const MAC = "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15";
const WINDOWS = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36";

let view: Rendered | undefined;
// Each case imports the title strip afresh, which takes a while on a busy machine.

afterEach(async () => {
  await view?.unmount();
  view = undefined;
  vi.unstubAllGlobals();
  vi.resetModules();
});

// Renders the title strip as the page would see it with this user agent, inside the
// desktop shell or in a plain browser.
async function titleStrip(userAgent: string, inShell: boolean) {
  vi.stubGlobal("navigator", { userAgent });
  if (inShell) installFakeShell();
  vi.resetModules();
  const { TitleBar } = await import("./TitleBar");
  view = await render(
    <TitleBar
      locale="en"
      alwaysOnTop={false}
      onToggleAlwaysOnTop={() => {}}
      onCompanion={() => {}}
    />,
  );
  const header = view.container.querySelector("header")!;
  return {
    brand: header.querySelector(".workspace-brand")!.textContent,
    gap: header.dataset.systemButtons,
    windowButtons: header.querySelectorAll(".desktop-window-button").length,
  };
}

describe("title strip", () => {
  it.each([
    ["the Linux shell", LINUX, true, { brand: "Vellacor", gap: undefined, windowButtons: 2 }],
    ["a Linux browser", LINUX, false, { brand: "Vellacor", gap: undefined, windowButtons: 5 }],
    ["a macOS browser", MAC, false, { brand: "Vellacor macOS", gap: "overlay", windowButtons: 2 }],
    [
      "a Windows browser",
      WINDOWS,
      false,
      { brand: "Vellacor Windows", gap: undefined, windowButtons: 5 },
    ],
  ])(
    "in %s names its platform only where it is one",
    async (_, agent, inShell, expected) => {
      expect(await titleStrip(agent, inShell)).toEqual(expected);
    },
    20_000,
  );
});
