// The texts of the native application menu and of the dialog buttons, in the page's language.

export type MenuLabelKey =
  | "about"
  | "settings"
  | "services"
  | "hide"
  | "hideOthers"
  | "showAll"
  | "quit"
  | "edit"
  | "undo"
  | "redo"
  | "cut"
  | "copy"
  | "paste"
  | "selectAll"
  | "window"
  | "minimize"
  | "zoom"
  | "close"
  | "help"
  | "helpItem"
  | "ok"
  | "cancel";

export type MenuLabels = Readonly<Record<MenuLabelKey, string>>;

export const MENU_LABELS_EN: MenuLabels = {
  about: "About Vellacor",
  settings: "Settings\u2026",
  services: "Services",
  hide: "Hide Vellacor",
  hideOthers: "Hide Others",
  showAll: "Show All",
  quit: "Quit Vellacor",
  edit: "Edit",
  undo: "Undo",
  redo: "Redo",
  cut: "Cut",
  copy: "Copy",
  paste: "Paste",
  selectAll: "Select All",
  window: "Window",
  minimize: "Minimize",
  zoom: "Zoom",
  close: "Close Window",
  help: "Help",
  helpItem: "Vellacor Help",
  ok: "OK",
  cancel: "Cancel",
};

export const MENU_LABELS_HANT: MenuLabels = {
  about: "關於 Vellacor",
  settings: "設定\u22ef",
  services: "服務",
  hide: "隱藏 Vellacor",
  hideOthers: "隱藏其他",
  showAll: "顯示全部",
  quit: "結束 Vellacor",
  edit: "編輯",
  undo: "還原",
  redo: "重做",
  cut: "剪下",
  copy: "拷貝",
  paste: "貼上",
  selectAll: "全選",
  window: "視窗",
  minimize: "縮到最小",
  zoom: "縮放",
  close: "關閉視窗",
  help: "輔助說明",
  helpItem: "Vellacor 使用說明",
  ok: "好",
  cancel: "取消",
};

export const MENU_LABELS_HANS: MenuLabels = {
  about: "关于 Vellacor",
  settings: "设置\u2026",
  services: "服务",
  hide: "隐藏 Vellacor",
  hideOthers: "隐藏其他",
  showAll: "全部显示",
  quit: "退出 Vellacor",
  edit: "编辑",
  undo: "撤销",
  redo: "重做",
  cut: "剪切",
  copy: "拷贝",
  paste: "粘贴",
  selectAll: "全选",
  window: "窗口",
  minimize: "最小化",
  zoom: "缩放",
  close: "关闭窗口",
  help: "帮助",
  helpItem: "Vellacor 使用说明",
  ok: "好",
  cancel: "取消",
};

/** Simplified Chinese for zh-CN, zh-SG and zh-Hans, Traditional for other Chinese, else English. */
export function menuLabels(locale: string): MenuLabels {
  if (!/^zh/i.test(locale)) return MENU_LABELS_EN;
  return /^zh-(cn|sg|hans)/i.test(locale) ? MENU_LABELS_HANS : MENU_LABELS_HANT;
}
