// A new problem report as it is sent: trimmed and cut texts, a title taken from the
// description when none was typed, and the platform the report comes from.
import { isLinuxShell } from "../../shell/bridge/platform";

export type ReportCategory = "crash" | "feature" | "data" | "other";

export interface NewReport {
  id: string;
  category: ReportCategory;
  title: string;
  description: string;
  appVersion: string;
  platform: "macos" | "windows" | "linux";
  platformVersion: string;
}

export const TITLE_LIMIT = 120;
export const DESCRIPTION_LIMIT = 2000;

/** The platform a report names: `linux` in the desktop shell, else by the user agent. */
export function reportPlatform(
  userAgent: string,
  linuxShell = isLinuxShell,
): NewReport["platform"] {
  if (linuxShell) return "linux";
  return /macintosh|mac os/i.test(userAgent) ? "macos" : "windows";
}

export function newReport(
  input: { category: ReportCategory; title: string; description: string },
  appVersion: string,
  environment: { userAgent: string; platform: string; linuxShell?: boolean },
): NewReport {
  const description = input.description.trim().slice(0, DESCRIPTION_LIMIT);
  const firstLine = description.split("\n")[0].trim();
  const title = (input.title.trim() || firstLine || description).slice(0, TITLE_LIMIT);
  return {
    id: crypto.randomUUID(),
    category: input.category,
    title,
    description,
    appVersion,
    platform: reportPlatform(environment.userAgent, environment.linuxShell),
    platformVersion: environment.platform || "desktop",
  };
}
