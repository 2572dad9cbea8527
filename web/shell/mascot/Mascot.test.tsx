// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeMatchMedia, render } from "../testing/render";
import { MASCOT_MOODS, Mascot, mascotImage } from "./Mascot";

const DARK = "(prefers-color-scheme: dark)";
let media: ReturnType<typeof fakeMatchMedia>;

beforeEach(() => {
  media = fakeMatchMedia();
  vi.stubGlobal("matchMedia", media.matchMedia);
  document.documentElement.dataset.theme = "system";
});

afterEach(() => {
  vi.unstubAllGlobals();
});

const href = (container: HTMLElement) => container.querySelector("image")!.getAttribute("href")!;

describe("Mascot", () => {
  it("has a light and a dark image for each of the 18 moods", () => {
    expect(MASCOT_MOODS).toHaveLength(18);
    const images = MASCOT_MOODS.flatMap((mood) => [
      mascotImage(mood, false),
      mascotImage(mood, true),
    ]);
    expect(new Set(images).size).toBe(36);
    expect(images.every((image) => image.endsWith(".png"))).toBe(true);
  });

  it("draws the mood's image, hidden from assistive technology", async () => {
    const view = await render(<Mascot mood="happy" />);
    const svg = view.container.querySelector("svg")!;
    expect(svg.getAttribute("class")).toBe("mascot mascot--happy");
    expect(svg.getAttribute("viewBox")).toBe("0 0 120 120");
    expect(svg.getAttribute("aria-hidden")).toBe("true");
    expect(href(view.container)).toBe(mascotImage("happy", false));
    await view.unmount();
  });

  it("draws an unknown mood as idle, keeping its name in the class", async () => {
    const view = await render(<Mascot mood="bogus" />);
    expect(view.container.querySelector("svg")!.getAttribute("class")).toBe("mascot mascot--bogus");
    expect(href(view.container)).toBe(mascotImage("idle", false));
    await view.unmount();
  });

  it("follows the theme attribute and the system appearance without a reload", async () => {
    const view = await render(<Mascot mood="idle" />);
    expect(href(view.container)).toMatch(/idle-light/);

    await act(async () => media.set(DARK, true));
    expect(href(view.container)).toMatch(/idle-dark/);

    await act(async () => {
      document.documentElement.dataset.theme = "light";
    });
    expect(href(view.container)).toMatch(/idle-light/);

    await act(async () => {
      document.documentElement.dataset.theme = "dark";
      media.set(DARK, false);
    });
    expect(href(view.container)).toMatch(/idle-dark/);
    await view.unmount();
  });
});
