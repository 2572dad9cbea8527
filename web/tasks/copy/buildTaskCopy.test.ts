import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { loadLocale, translate } from "../../shell/localisation";
import { buildTaskCopy } from "./buildTaskCopy";
import { TASK_COPY_KEYS } from "./taskCopyEntries";

beforeAll(() => Promise.all(["de", "zh-HK", "zh-CN", "en"].map(loadLocale)));

describe("task copy", () => {
  it("takes keyed entries from the locale's table and inline entries from the English table", () => {
    const copy = buildTaskCopy("de");
    for (const [entry, key] of Object.entries(TASK_COPY_KEYS)) {
      expect(copy[entry as keyof typeof TASK_COPY_KEYS], entry).toBe(translate("de", key));
    }
    expect(copy.invalidTitle).toBe("Enter a task title.");
    expect(copy.reopen).toBe("Mark incomplete");
  });

  it("reads Traditional Chinese for zh-HK, with the keyed texts of its own table", () => {
    const copy = buildTaskCopy("zh-HK");
    expect(copy.invalidTitle).toBe("請填寫任務名稱。");
    expect(copy.history).toBe(translate("zh-HK", "history.title"));
    expect(copy.history).toBe("歷史紀錄");
  });

  it("reads Simplified Chinese for zh-CN, with the keyed texts of the zh-CN table", () => {
    const copy = buildTaskCopy("zh-CN");
    expect(copy.invalidTitle).toBe("请填写任务名称。");
    expect(copy.deleteText).toBe("选择要删除的范围，这个操作可以撤销。");
    expect(copy.history).toBe("任务记录");
    expect(copy.weekly).toBe("每周");
  });

  it("names the weekdays of the locale, Sunday first", () => {
    expect(buildTaskCopy("en").weekdayNames).toEqual([
      "Sunday",
      "Monday",
      "Tuesday",
      "Wednesday",
      "Thursday",
      "Friday",
      "Saturday",
    ]);
    expect(buildTaskCopy("zh-TW").weekdayNames[0]).toBe("星期日");
  });

  it("speaks of Windows Settings off macOS", () => {
    const copy = buildTaskCopy("en");
    expect(copy.micDenied).toContain("Windows Settings");
    expect(copy.openSpeechPrivacy).toBe("Open speech settings");
  });
});

describe("task copy on macOS", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.resetModules();
  });

  it("speaks of System Settings and keeps the one text without a macOS form", async () => {
    vi.stubGlobal("navigator", { userAgent: "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)" });
    vi.resetModules();
    const { buildTaskCopy: build } = await import("./buildTaskCopy");
    const copy = build("en");
    expect(copy.micDenied).toBe(
      "Vellacor cannot use the microphone. Allow it in System Settings › Privacy & Security › Microphone, then try again.",
    );
    expect(copy.attachMicError).toContain("System Settings");
    expect(copy.speechLanguage).toContain("Windows Settings");
    expect(build("zh-CN").openSpeechPrivacy).toBe("打开语音识别设置");
  });
});

describe("task copy inside the Linux shell", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.resetModules();
  });

  it.each(["en", "zh-TW", "zh-CN"])(
    "gives the microphone texts in %s without naming another platform's settings",
    async (locale) => {
      const { installFakeShell } = await import("../../shell/testing/fakeShell");
      installFakeShell();
      vi.resetModules();
      const { buildTaskCopy: build } = await import("./buildTaskCopy");
      const copy = build(locale);
      for (const text of [copy.micDenied, copy.attachMicError]) {
        expect(text).not.toMatch(/Windows|System Settings|系統設定|系统设置/);
        expect(text).toMatch(/microphone|麥克風|麦克风/);
      }
      expect(copy.attachMicError).not.toBe(copy.micDenied);
    },
  );
});
