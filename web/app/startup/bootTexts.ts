// The texts of the two screens shown when the page cannot go on. They are chosen by the
// locale negotiated from the web view's preferred languages, not by a stored setting, and
// need no locale table.
import { chineseTextTag, negotiateLocale, preferredLanguages } from "../../shell/localisation";

interface ScreenTexts {
  title: string;
  body: string;
  primary: string;
  quit: string;
}

export function bootLocale(): string {
  return negotiateLocale(preferredLanguages());
}

export function bootErrorTexts(locale: string): ScreenTexts {
  const zh = chineseTextTag(locale);
  return locale.startsWith("zh")
    ? {
        title: zh`無法讀取已保存的資料。`,
        body: zh`原有資料已保留。請重新開啟；若仍然出現，請保留資料檔以便檢查。`,
        primary: zh`重新開啟`,
        quit: zh`退出 Vellacor`,
      }
    : {
        title: "Couldn’t read your saved data.",
        body: "Your existing data has been preserved. Reopen the app; if this continues, keep the data file for troubleshooting.",
        primary: "Reopen",
        quit: "Quit Vellacor",
      };
}

export function renderErrorTexts(locale: string): ScreenTexts {
  const zh = chineseTextTag(locale);
  return locale.startsWith("zh")
    ? {
        title: zh`畫面發生錯誤`,
        body: zh`重新載入畫面即可繼續使用，已保存的任務不受影響。`,
        primary: zh`重新載入`,
        quit: zh`退出 Vellacor`,
      }
    : {
        title: "Something went wrong",
        body: "Reload to continue. Saved tasks are not affected.",
        primary: "Reload",
        quit: "Quit Vellacor",
      };
}
