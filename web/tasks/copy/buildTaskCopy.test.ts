import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { loadLocale, translate } from "../../shell/localisation";
import { installFakeShell } from "../../shell/testing/fakeShell";
import { buildTaskCopy } from "./buildTaskCopy";
import { ENGLISH_COPY, ENGLISH_LINUX, ENGLISH_MACOS } from "./taskCopyEnglish";
import {
  LINUX_ENTRIES,
  TASK_COPY_KEYS,
  type LinuxEntry,
  type TaskCopyEntry,
} from "./taskCopyEntries";
import { SIMPLIFIED_COPY, SIMPLIFIED_LINUX, SIMPLIFIED_MACOS } from "./taskCopySimplified";
import { TRADITIONAL_COPY, TRADITIONAL_LINUX, TRADITIONAL_MACOS } from "./taskCopyTraditional";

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
    const { loadLocale: load } = await import("../../shell/localisation");
    await Promise.all(["en", "zh-CN"].map(load));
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
  const PLATFORM = /\b(macOS|Mac|Apple|Windows|PC)\b/;
  const TABLES = [
    ["en", ENGLISH_COPY, ENGLISH_MACOS, ENGLISH_LINUX],
    ["zh-TW", TRADITIONAL_COPY, TRADITIONAL_MACOS, TRADITIONAL_LINUX],
    ["zh-CN", SIMPLIFIED_COPY, SIMPLIFIED_MACOS, SIMPLIFIED_LINUX],
  ] as const;

  // Every entry of the three tables, plain or macOS, whose text names another platform.
  const platformEntries = TABLES.flatMap(([locale, table, macOS]) =>
    [...Object.entries(table), ...Object.entries(macOS)]
      .filter(([, text]) => PLATFORM.test(text))
      .map(([entry, text]) => ({ locale, entry: entry as TaskCopyEntry, text })),
  );

  afterEach(() => {
    vi.unstubAllGlobals();
    vi.resetModules();
  });

  it.each(["en", "zh-TW", "zh-CN"])(
    "gives the microphone texts in %s without naming another platform's settings",
    async (locale) => {
      const copy = (await linuxShellCopy())(locale);
      for (const text of [copy.micDenied, copy.attachMicError]) {
        expect(text).not.toMatch(/Windows|System Settings|系統設定|系统设置/);
        expect(text).toMatch(/microphone|麥克風|麦克风/);
      }
      expect(copy.attachMicError).not.toBe(copy.micDenied);
    },
  );

  // The copy builder as the page inside the Linux shell has it, with the locale tables of
  // the given codes loaded.
  async function linuxShellCopy(...locales: string[]) {
    installFakeShell();
    vi.resetModules();
    const { buildTaskCopy: build } = await import("./buildTaskCopy");
    const { loadLocale: load } = await import("../../shell/localisation");
    await Promise.all(locales.map(load));
    return build;
  }

  it("finds the texts that send the user to macOS or Windows", () => {
    expect(new Set(platformEntries.map(({ entry }) => entry))).toEqual(new Set(LINUX_ENTRIES));
    expect(platformEntries.length).toBeGreaterThanOrEqual(3 * LINUX_ENTRIES.length);
  });

  it("shows the Linux wording of its own table in place of each of them", async () => {
    const build = await linuxShellCopy("en", "zh-CN");
    for (const { locale, entry, text } of platformEntries) {
      const linux = TABLES.find(([code]) => code === locale)![3];
      const shown = build(locale)[entry];
      expect(shown, `${locale} ${entry}: ${text}`).toBe(linux[entry as LinuxEntry]);
      expect(shown, `${locale} ${entry}`).not.toMatch(PLATFORM);
    }
  });

  it("keeps the placeholders of the texts it replaces", () => {
    for (const [, table, , linux] of TABLES) {
      for (const entry of LINUX_ENTRIES) {
        const names = (text: string) => text.match(/\{\w+\}/g) ?? [];
        expect(names(linux[entry]), entry).toEqual(names(table[entry]));
      }
    }
  });

  it.each(["en", "zh-TW", "zh-HK", "zh-CN", "de"])(
    "names no other platform anywhere in %s",
    async (locale) => {
      const copy = (await linuxShellCopy(locale))(locale);
      expect(copy.history).toBe(translate(locale, "history.title"));
      for (const [entry, text] of Object.entries(copy)) {
        if (typeof text === "string") expect(text, entry).not.toMatch(PLATFORM);
      }
    },
  );

  it("keeps the macOS and Windows texts off Linux", () => {
    expect(buildTaskCopy("en").micDenied).toBe(ENGLISH_COPY.micDenied);
  });
});

describe("the editor's keyed texts", () => {
  it.each([
    ["single", "Only this occurrence", "Nur diesen Termin"],
    ["following", "This and following occurrences", "Diesen und alle folgenden Termine"],
    ["series", "Entire series", "Gesamte Serie"],
    ["monthDay", "Day of month", "Tag im Monat"],
    ["yearDay", "Day of month", "Tag im Monat"],
    ["weeklyTarget", "Times per week", "Mal pro Woche"],
  ] as const)("name %s %j in English and from the German table", (entry, english, german) => {
    expect(buildTaskCopy("en")[entry]).toBe(english);
    expect(ENGLISH_COPY[entry]).toBe(english);
    expect(buildTaskCopy("de")[entry]).toBe(german);
  });
});
