// @vitest-environment jsdom
import { act } from "react";
import { afterEach, expect, it, vi } from "vitest";
import { fakeMatchMedia, render, type Rendered } from "../../shell/testing/render";
import { TypingIndicator } from "./TypingIndicator";

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

it("moves from listening to drafting at 1.6 s and to almost ready at 4.2 s", async () => {
  vi.useFakeTimers();
  vi.stubGlobal("matchMedia", fakeMatchMedia().matchMedia);
  view = await render(<TypingIndicator locale="en" />);
  const stage = () => view!.container.querySelector(".cloud-typing-stage")?.textContent;
  const advance = (ms: number) => act(async () => void vi.advanceTimersByTime(ms));
  expect(stage()).toBe("Listening…");
  await advance(1_599);
  expect(stage()).toBe("Listening…");
  await advance(1);
  expect(stage()).toBe("Drafting reply…");
  await advance(2_599);
  expect(stage()).toBe("Drafting reply…");
  await advance(1);
  expect(stage()).toBe("Almost ready…");
});
