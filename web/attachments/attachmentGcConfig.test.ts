import { describe, expect, it } from "vitest";
import { createAccount } from "../tasks/workspace";
import { attachmentGcConfigOf, readAttachmentGcConfig } from "./attachmentGcConfig";

const DEFAULTS = { autoEnabled: false, retentionDays: 30 };

describe("the stored clean-up choice", () => {
  it.each([
    ["absent", undefined, DEFAULTS],
    ["null", null, DEFAULTS],
    ["a text", "on", DEFAULTS],
    ["an array", [true, 7], DEFAULTS],
    ["an empty object", {}, DEFAULTS],
    [
      "switched on by a text",
      { autoEnabled: "yes", retentionDays: 7 },
      { ...DEFAULTS, retentionDays: 7 },
    ],
    [
      "a retention of 0 days",
      { autoEnabled: true, retentionDays: 0 },
      { autoEnabled: true, retentionDays: 30 },
    ],
    [
      "a retention of 31 days",
      { autoEnabled: true, retentionDays: 31 },
      { autoEnabled: true, retentionDays: 30 },
    ],
    [
      "a retention as a text",
      { autoEnabled: true, retentionDays: "7" },
      { autoEnabled: true, retentionDays: 30 },
    ],
    [
      "a missing retention",
      { autoEnabled: true, retentionDays: null },
      { autoEnabled: true, retentionDays: 30 },
    ],
    ["a week", { autoEnabled: true, retentionDays: 7 }, { autoEnabled: true, retentionDays: 7 }],
    [
      "half a year",
      { autoEnabled: false, retentionDays: 180 },
      { autoEnabled: false, retentionDays: 180 },
    ],
  ])("reads %s as the defaults or the valid choice", (_, stored, expected) => {
    expect(readAttachmentGcConfig(stored)).toEqual(expected);
  });

  it.each([
    ["no preferences", {}],
    ["preferences without the choice", { cloudPreferences: { appViewPrefs: {} } }],
    ["malformed preferences", { cloudPreferences: "x" }],
  ])("of an account with %s is the default", (_, members) => {
    expect(attachmentGcConfigOf({ ...createAccount(), ...members })).toEqual(DEFAULTS);
  });

  it("of an account is the stored choice", () => {
    const account = {
      ...createAccount(),
      cloudPreferences: { attachmentGcConfig: { autoEnabled: true, retentionDays: 90 } },
    };
    expect(attachmentGcConfigOf(account)).toEqual({ autoEnabled: true, retentionDays: 90 });
  });
});
