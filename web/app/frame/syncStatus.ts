import type { DesktopCloudState } from "../../cloud/desktopCloud";
import { cloudText } from "../../cloud/cloudText";

// The sidebar's line about cloud sync. Nobody can sign in yet, so past a failure and the
// client's start it asks the user to sign in.
export function syncStatusText(locale: string, state: DesktopCloudState): string {
  if (state.sync === "error") return cloudText(locale, "syncFailed");
  if (!state.ready) return cloudText(locale, "working");
  return cloudText(locale, "goSignIn");
}
