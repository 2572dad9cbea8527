// The task pages' texts that the task copy does not hold: locale keys with their own
// fallbacks, and the inline texts of the side column and the goals tabs.
import { chineseTextTag, translate } from "../../shell/localisation";

export interface PageTexts {
  reorder: string;
  reorderDone: string;
  moveUp: string;
  moveDown: string;
  resetOrder: string;
  orderSaveFailed: string;
  allTodos: string;
  allTodosSearch: string;
  allTodosEmpty: string;
  allTodosNoResults: string;
  sortLabel: string;
  sortDeadline: string;
  sortName: string;
  sortCreatedAt: string;
  habitsTab: string;
  memos: string;
  expenses: string;
  diary: string;
  left: string;
  done: string;
}

export function pageTexts(locale: string): PageTexts {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  const pick = (key: string, chinese: string, english: string) =>
    translate(locale, key, isZh ? chinese : english);
  const inline = (chinese: string, english: string) => (isZh ? chinese : english);
  return {
    reorder: pick("todayOrder.adjust", zh`調整順序`, "Reorder"),
    reorderDone: inline(zh`完成排序`, "Done reordering"),
    moveUp: pick("todayOrder.moveUp", zh`上移`, "Move up"),
    moveDown: pick("todayOrder.moveDown", zh`下移`, "Move down"),
    resetOrder: pick("todayOrder.reset", zh`恢復自動排序`, "Restore automatic order"),
    orderSaveFailed: pick(
      "todayOrder.saveFailed",
      zh`無法儲存順序，請再試一次。`,
      "Couldn’t save the order. Please try again.",
    ),
    allTodos: pick("allTodos.title", zh`所有待辦`, "All to-dos"),
    allTodosSearch: pick("allTodos.searchPlaceholder", zh`搜尋待辦`, "Search to-dos"),
    allTodosEmpty: inline(zh`待辦都完成了`, "All to-dos complete"),
    allTodosNoResults: inline(zh`找不到待辦`, "No to-dos found"),
    sortLabel: pick("allTodos.sortLabel", zh`排序`, "Sort"),
    sortDeadline: pick("allTodos.sortDeadline", zh`依時間`, "By time"),
    sortName: pick("allTodos.sortName", zh`依名稱`, "By name"),
    sortCreatedAt: pick("allTodos.sortCreatedAt", zh`依加入日期`, "By date added"),
    habitsTab: inline(zh`習慣與心願`, "Habits & Wishlist"),
    memos: pick("memos.title", zh`備忘錄`, "Memos"),
    expenses: inline(zh`記帳`, "Expenses"),
    diary: inline(zh`日記`, "Diary"),
    left: inline(zh`待辦`, "Left"),
    done: inline(zh`已完成`, "Done"),
  };
}
