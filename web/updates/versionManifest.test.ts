import { describe, expect, it } from "vitest";
import { memoryStorage } from "../shell/testing/memoryStorage";
import {
  SNOOZE_KEY,
  parseVersionManifest,
  readSnooze,
  updateStatus,
  type Release,
} from "./versionManifest";

const manifest = (entry: unknown, platform = "macos") => ({ schemaVersion: 1, [platform]: entry });

describe("parseVersionManifest", () => {
  it("reads the platform's entry", () => {
    expect(
      parseVersionManifest(
        manifest({
          version: "1.2.0",
          minimumVersion: "1.1.5",
          url: "https://www.vellacor.app/downloads/v1.2.0.dmg",
        }),
        "macos",
      ),
    ).toEqual({
      version: "1.2.0",
      minimumVersion: "1.1.5",
      url: "https://www.vellacor.app/downloads/v1.2.0.dmg",
    });
  });

  it.each([
    ["http://vellacor.app/x.dmg", "plain http"],
    ["https://user:pw@vellacor.app/x.dmg", "a user name"],
    ["https://vellacor.app:8443/x.dmg", "a port"],
    ["https://evil.example/x.dmg", "another host"],
    ["https://vellacor.app.evil.example/x.dmg", "a host that only begins like the site"],
    ["https://cdn.vellacor.app/x.dmg", "another host of the site"],
    ["not a url", "no URL"],
    [42, "a number"],
  ] as [unknown, string][])("uses the default download instead of %j (%s)", (url) => {
    expect(parseVersionManifest(manifest({ version: "1.2.0", url }), "macos").url).toBe(
      "https://vellacor.app/downloads/vellacor-mac.dmg",
    );
    expect(
      parseVersionManifest(manifest({ version: "1.2.0", url }, "windows"), "windows").url,
    ).toBe("https://vellacor.app/downloads/vellacor-windows.exe");
  });

  it("drops an invalid minimum version", () => {
    const release = parseVersionManifest(
      manifest({ version: "1.2.0", minimumVersion: "1.1" }),
      "macos",
    );
    expect(release.minimumVersion).toBeNull();
  });

  it.each([
    ["a version of two parts", manifest({ version: "1.2" })],
    ["a version of four parts", manifest({ version: "1.2.0.1" })],
    ["a part of six digits", manifest({ version: "1.123456.0" })],
    ["a version with a suffix", manifest({ version: "1.2.0-beta" })],
    ["a numeric version", manifest({ version: 1.2 })],
    ["no entry for the platform", manifest({ version: "1.2.0" }, "windows")],
    ["an entry that is not an object", manifest("1.2.0")],
    ["schema version 2", { schemaVersion: 2, macos: { version: "1.2.0" } }],
    ["no object", [{ version: "1.2.0" }]],
  ])("refuses %s", (_, value) => {
    expect(() => parseVersionManifest(value, "macos")).toThrow("Invalid version manifest");
  });
});

describe("updateStatus", () => {
  const release = (version: string, minimumVersion: string | null = null): Release => ({
    version,
    minimumVersion,
    url: "https://vellacor.app/d",
  });

  it.each<[string, Release | null, string]>([
    ["1.1.0", release("1.2.0", "1.1.5"), "required"],
    ["1.1.0", release("1.2.0", "1.0.0"), "available"],
    ["1.1.0", release("1.2.0"), "available"],
    ["1.1.0", release("1.1.0"), "current"],
    ["1.1.0", release("1.0.9", "1.1.5"), "current"],
    ["1.1.0", release("1.1.1", "1.2.0"), "available"],
    ["1.1.0", release("1.10.0"), "available"],
    ["1.9.0", release("1.10.0"), "available"],
    ["1.1.0", release("1.2"), "current"],
    ["1.1", release("1.2.0"), "current"],
    ["1.1.0", null, "current"],
  ])("current %s with %j is %s", (current, offered, kind) => {
    const status = updateStatus(current, offered);
    expect(status.kind).toBe(kind);
    if (status.kind !== "current") expect(status).toMatchObject({ version: offered!.version });
  });
});

describe("readSnooze", () => {
  it.each([
    ['{"version":"1.2.0","until":5}', { version: "1.2.0", until: 5 }],
    ['{"version":"1.2","until":5}', null],
    ['{"version":"1.2.0","until":"5"}', null],
    ['{"version":"1.2.0"}', null],
    ["{", null],
    ["[]", null],
  ])("reads %s as %j", (stored, expected) => {
    const storage = memoryStorage();
    storage.setItem(SNOOZE_KEY, stored);
    expect(readSnooze(storage)).toEqual(expected);
  });
});
