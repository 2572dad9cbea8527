import { beforeAll, describe, expect, it } from "vitest";
import { loadLocale } from "../../shell/localisation";
import { downloadText } from "./useDesktopEvents";
import { trayLabels } from "./useNativeLabels";
import type { TextPlatform } from "../../shell/bridge";
import { reminderErrorText, scheduleFailureText } from "./useReminderSync";

beforeAll(() => loadLocale("zh-CN"));

describe("reminder texts", () => {
  it.each<[TextPlatform, string, string]>([
    [
      "linux",
      "en",
      "Desktop notifications could not be shown. Check that a notification service is running and that Vellacor may show notifications.",
    ],
    ["linux", "zh-TW", "桌面通知未能顯示。請確認通知服務正在執行，並允許 Vellacor 顯示通知。"],
    ["linux", "zh-CN", "桌面通知未能显示。请确认通知服务正在运行，并允许 Vellacor 显示通知。"],
    [
      "macos",
      "en",
      "macOS could not display a reminder. Allow Vellacor in System Settings › Notifications.",
    ],
    ["macos", "zh-TW", "macOS 未能顯示提醒，請到「系統設定 › 通知」允許 Vellacor。"],
    ["windows", "en", "Windows could not display a reminder. Check notification settings."],
    ["windows", "zh-CN", "Windows 未能显示提醒，请检查通知设置。"],
  ])("a delivery failure on %s in %s", (platform, locale, text) => {
    expect(reminderErrorText(locale, platform)).toBe(text);
  });

  it("never sends a Linux user to macOS or Windows settings", () => {
    for (const locale of ["en", "zh-TW", "zh-CN"]) {
      expect(reminderErrorText(locale, "linux")).not.toMatch(/macOS|Windows|系統設定|系统设置/);
    }
  });

  it.each([
    ["en", "Could not schedule reminders. Please retry."],
    ["zh-TW", "提醒未能排程，請重試。"],
  ])("a refused list in %s", (locale, text) => {
    expect(scheduleFailureText(locale)).toBe(text);
  });
});

describe("tray labels", () => {
  it.each<[string, string[]]>([
    ["en", ["Open Vellacor", "Quit Vellacor", "Vellacor · Reminders active", "Desktop widget"]],
    ["zh-TW", ["開啟 Vellacor", "完全退出 Vellacor", "Vellacor · 提醒持續運作", "桌面小組件"]],
    ["zh-CN", ["打开 Vellacor", "完全退出 Vellacor", "Vellacor · 提醒持续运作", "桌面小组件"]],
  ])("in %s", (locale, labels) => {
    expect(trayLabels(locale)).toEqual(labels);
  });
});

describe("download texts", () => {
  it.each<[string, string | null, boolean, string]>([
    ["zh-TW", "備份.json", true, "已儲存：備份.json"],
    ["zh-CN", "备份.json", true, "已保存：备份.json"],
    ["zh-TW", "", true, "檔案未能儲存，請重試。"],
    ["zh-CN", null, false, "文件未能保存，请重试。"],
  ])("in %s for %s", (locale, name, success, text) => {
    expect(downloadText(locale, { name, success })).toBe(text);
  });
});
