import { describe, expect, it } from "vitest";
import { createAccount } from "../tasks/workspace";
import { appViewPrefsOf, DEFAULT_APP_VIEW_PREFS, readAppViewPrefs } from "./appViewPrefs";

describe("readAppViewPrefs", () => {
  it.each([
    ["nothing stored", undefined],
    ["a list", []],
    ["unknown choices", { timeFormat: "24", weekStart: "friday", homeRecentRange: "year" }],
  ])("reads the defaults for %s", (_, stored) => {
    expect(readAppViewPrefs(stored)).toEqual(DEFAULT_APP_VIEW_PREFS);
  });

  it("merges the stored choices over the defaults and keeps unknown members", () => {
    expect(
      readAppViewPrefs({
        timeFormat: "12h",
        weekStart: "sunday",
        sectionVisibility: { diary: false, habits: "no", custom: false },
        extra: 1,
      }),
    ).toEqual({
      timeFormat: "12h",
      weekStart: "sunday",
      homeRecentRange: "week",
      sectionVisibility: {
        habits: true,
        expenses: true,
        period: true,
        diary: false,
        wishlist: true,
        custom: false,
      },
      extra: 1,
    });
  });

  it("reads an account's preference", () => {
    expect(
      appViewPrefsOf({
        ...createAccount(),
        cloudPreferences: { appViewPrefs: { timeFormat: "12h" } },
      }).timeFormat,
    ).toBe("12h");
    expect(appViewPrefsOf(undefined)).toEqual(DEFAULT_APP_VIEW_PREFS);
  });
});
