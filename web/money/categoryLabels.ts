// The names people read for the ledger's stored category ids; the ledger and its exported
// files keep the ids.
import { chineseTextTag } from "../shell/localisation";

const ENGLISH: Record<string, string> = {
  food: "Food",
  transport: "Transport",
  shopping: "Shopping",
  daily: "Daily needs",
  fun: "Fun",
  housing: "Housing",
  health: "Health",
  learning: "Learning",
  social: "Social",
  other: "Other",
  salary: "Salary",
  bonus: "Bonus",
  gift: "Gift",
  refund: "Refund",
  sideJob: "Side job",
  otherIncome: "Other income",
};

function chineseNames(locale: string): Record<string, string> {
  const zh = chineseTextTag(locale);
  return {
    food: zh`餐飲`,
    transport: zh`交通`,
    shopping: zh`購物`,
    daily: zh`日用品`,
    fun: zh`娛樂`,
    housing: zh`居住`,
    health: zh`醫療`,
    learning: zh`學習`,
    social: zh`社交`,
    other: zh`其他`,
    salary: zh`薪資`,
    bonus: zh`獎金`,
    gift: zh`禮金`,
    refund: zh`退款`,
    sideJob: zh`副業`,
    otherIncome: zh`其他收入`,
  };
}

/** The category's name in the page's language; an id it does not know reads as it is. */
export function moneyCategoryName(category: string, locale: string): string {
  const names = locale.toLowerCase().startsWith("zh") ? chineseNames(locale) : ENGLISH;
  return names[category] ?? category;
}
