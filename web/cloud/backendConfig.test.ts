import { afterEach, describe, expect, it, vi } from "vitest";
import {
  endpointCandidates,
  isBackendOrigin,
  isGatewayFailure,
  isMainlandChina,
  parseEndpointList,
} from "./backendConfig";

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("parseEndpointList", () => {
  it.each([
    ["https://a.test, https://b.test/", ["https://a.test", "https://b.test"]],
    ["https://a.test,https://a.test//,HTTPS://c.test", ["https://a.test", "HTTPS://c.test"]],
    [
      "https://a.test/x,http://b.test,https://u@c.test,https://d e.test,https://e.test",
      ["https://e.test"],
    ],
    ["", []],
    [undefined, []],
  ])("%j → %j", (text, origins) => {
    expect(parseEndpointList(text)).toEqual(origins);
  });
});

describe("isMainlandChina", () => {
  function place(zone: string, language: string) {
    vi.spyOn(Intl.DateTimeFormat.prototype, "resolvedOptions").mockReturnValue({
      timeZone: zone,
    } as Intl.ResolvedDateTimeFormatOptions);
    vi.stubGlobal("navigator", { languages: [language], language });
  }

  it.each([
    ["Asia/Shanghai", "en-US", true],
    ["PRC", "fr", true],
    ["Europe/Paris", "zh-CN", true],
    ["America/New_York", "zh-Hans-CN", true],
    ["Asia/Taipei", "zh-TW", false],
    ["Asia/Hong_Kong", "zh-HK", false],
    ["Europe/London", "en-US", false],
    ["Europe/London", "zh-CN-x", false],
  ])("%s with %s → %s", (zone, language, mainland) => {
    place(zone, language);
    expect(isMainlandChina()).toBe(mainland);
  });

  it("answers false when the lookups fail", () => {
    vi.spyOn(Intl.DateTimeFormat.prototype, "resolvedOptions").mockImplementation(() => {
      throw new Error("no zone");
    });
    expect(isMainlandChina()).toBe(false);
  });
});

describe("endpoints", () => {
  const config = { url: "https://main.test//", anonKey: "k", chinaUrl: "https://cn.test" };

  it("takes the mainland list only in mainland China and when it is configured", () => {
    expect(endpointCandidates(config, true)).toEqual(["https://cn.test"]);
    expect(endpointCandidates(config, false)).toEqual(["https://main.test"]);
    expect(endpointCandidates({ ...config, chinaUrl: "http://x.test" }, true)).toEqual([
      "https://main.test",
    ]);
  });

  it.each([
    [503, {}, true],
    [502, {}, true],
    [504, {}, true],
    [503, { "sb-project-ref": "abc" }, false],
    [500, {}, false],
  ])("status %i with %o is a gateway failure: %s", (status, headers, gateway) => {
    expect(isGatewayFailure({ status, headers: new Headers(headers) })).toBe(gateway);
  });

  it.each([
    ["https://backend.example", true],
    ["https://backend.example:8443/", true],
    ["http://127.0.0.1:54400", true],
    ["http://[::1]:54400", true],
    ["http://localhost:54400", true],
    ["http://127.0.0.1", false],
    ["http://backend.example:80", false],
    ["https://backend.example/rest", false],
    ["https://user@backend.example", false],
    ["ftp://backend.example", false],
    ["", false],
  ])("%s may be a backend origin: %s", (origin, allowed) => {
    expect(isBackendOrigin(origin)).toBe(allowed);
  });
});
