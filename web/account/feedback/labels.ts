// What the feedback panel shows for the backend's values: the report categories, the states the
// maker gives a report, and who wrote a follow-up. Traditional Chinese (through the page's `zh`
// tag) or English.
import type { chineseTextTag } from "../../shell/localisation";
import type { ReportCategory } from "./report";

type Zh = ReturnType<typeof chineseTextTag> | null;

export function reportCategories(zh: Zh): [ReportCategory, string][] {
  return [
    ["crash", zh ? zh`閃退 / 異常` : "Crash / Bug"],
    ["feature", zh ? zh`功能建議` : "Feature"],
    ["data", zh ? zh`資料 / 同步` : "Data / Sync"],
    ["other", zh ? zh`其他` : "Other"],
  ];
}

/** A category's label; a category this version does not know reads as "Other". */
export function categoryLabel(zh: Zh, category: string): string {
  const categories = reportCategories(zh);
  return (categories.find(([value]) => value === category) ?? categories[3])[1];
}

/** A report state's label, or null for a state this version does not know. */
export function statusLabel(zh: Zh, status: string): string | null {
  switch (status) {
    case "open":
    case "pending":
      return zh ? zh`待處理` : "Open";
    case "in_progress":
      return zh ? zh`處理中` : "In progress";
    case "replied":
      return zh ? zh`已回覆` : "Replied";
    case "resolved":
      return zh ? zh`已解決` : "Resolved";
    case "closed":
      return zh ? zh`已結案` : "Closed";
    default:
      return null;
  }
}

/** Who wrote a follow-up: the user, or the maker's team for every other role. */
export function senderLabel(zh: Zh, role: string): string {
  if (role === "user") return zh ? zh`我` : "Me";
  return zh ? zh`Vellacor 團隊` : "Vellacor team";
}
