import { describe, expect, it, vi } from "vitest";

vi.mock("../shell/bridge/platform", () => ({ textPlatform: "linux" }));

describe("sign-in notes inside the Linux shell", () => {
  it.each([
    ["en", "oauthPreview", "Google and Apple sign-in open in your browser."],
    ["en", "previewAuth", "Vellacor keeps your sign-in in the system keyring."],
    ["zh-TW", "oauthPreview", "Google 與 Apple 登入會在瀏覽器中開啟。"],
  ] as const)("%s %s", async (locale, key, text) => {
    const { cloudText } = await import("./cloudText");
    expect(cloudText(locale, key)).toBe(text);
    expect(cloudText(locale, key)).not.toMatch(/Windows/);
  });
});
