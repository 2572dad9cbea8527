import { beforeAll, describe, expect, it } from "vitest";
import { loadLocale } from "../shell/localisation";
import { DesktopCloudError } from "./cloudError";
import { cloudErrorText } from "./cloudErrorText";

beforeAll(() => loadLocale("zh-CN"));

describe("cloudErrorText", () => {
  it.each([
    ["en", new DesktopCloudError("timeout"), "The request timed out. Please retry."],
    [
      "en",
      { code: "conflict" },
      "The data changed or the request already exists. Refresh and retry.",
    ],
    ["en", new Error("boom"), "The service could not complete this request. Please retry later."],
    [
      "en",
      { code: "toString" },
      "The service could not complete this request. Please retry later.",
    ],
    ["zh-TW", new DesktopCloudError("network"), "無法連線。請檢查網路後重試。"],
    ["zh-CN", new DesktopCloudError("network"), "无法连接。请检查网络后重试。"],
  ])("%s %o", (locale, error, text) => {
    expect(cloudErrorText(locale, error)).toBe(text);
  });
});
