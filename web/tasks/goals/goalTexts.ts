// Texts of the goal cards and their progress history.
import { keyedLookup, type KeyedTexts, type TextLookup } from "../copy/keyedTexts";

const TEXTS: KeyedTexts = {
  english: {
    "goalsPage.noProgress": "No progress logged yet",
    "goalHistory.title": "Progress history",
    "goalHistory.emptyTitle": "No progress updates yet",
    "goalHistory.unrecorded": "Not recorded",
    "goalHistory.fromTo": "From {before} to {after}",
    "goalsData.editRecord": "Edit record",
    "goalsData.recordDeleted": "Record deleted",
    "goalsData.deleteRecord": "Delete this record",
    "undo.actionLabel": "Undo",
    "common.save": "Save",
    "common.cancel": "Cancel",
    "smartCapture.completedItems": "{done}/{total} complete",
  },
  traditional: {
    "goalsPage.noProgress": "還沒有進度紀錄",
    "goalHistory.title": "進度紀錄",
    "goalHistory.emptyTitle": "還沒有進度更新",
    "goalHistory.unrecorded": "未記錄",
    "goalHistory.fromTo": "從 {before} 到 {after}",
    "goalsData.editRecord": "編輯紀錄",
    "goalsData.recordDeleted": "已刪除紀錄",
    "goalsData.deleteRecord": "刪除這筆紀錄",
    "undo.actionLabel": "復原",
    "common.save": "儲存",
    "common.cancel": "取消",
    "smartCapture.completedItems": "已完成 {done}/{total}",
  },
  simplified: {
    "goalsPage.noProgress": "还没有进度记录",
    "goalHistory.title": "进度记录",
    "goalHistory.emptyTitle": "还没有进度更新",
    "goalHistory.unrecorded": "未记录",
    "goalHistory.fromTo": "从 {before} 到 {after}",
    "goalsData.editRecord": "编辑记录",
    "goalsData.recordDeleted": "已删除记录",
    "goalsData.deleteRecord": "删除这条记录",
    "undo.actionLabel": "撤销",
    "common.save": "保存",
    "common.cancel": "取消",
    "smartCapture.completedItems": "已完成 {done}/{total}",
  },
};

export function goalLookup(locale: string): TextLookup {
  return keyedLookup(locale, TEXTS);
}
