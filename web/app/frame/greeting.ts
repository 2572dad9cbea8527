import { chineseTextTag, translate } from "../../shell/localisation";

// The sidebar's greeting for the hour of the day: evening before 5 and from 18 on.
export function greeting(locale: string, hour: number): string {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  if (hour < 5 || hour >= 18) {
    return translate(locale, "home.greetingEvening", isZh ? zh`晚安` : "Good evening");
  }
  if (hour < 12) {
    return translate(locale, "home.greetingMorning", isZh ? zh`早安` : "Good morning");
  }
  return translate(locale, "home.greetingAfternoon", isZh ? zh`午安` : "Good afternoon");
}
