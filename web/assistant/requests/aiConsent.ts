// The gate in front of every AI call: a signed-in user who owns the current account and has
// given the account's AI consent.
import { DesktopCloudError } from "../../cloud/cloudError";
import type { SessionHost } from "../../cloud/cloudClientTypes";

/** Throws `auth` unless the signed-in user owns the current account, `consent` without consent. */
export function requireAI(cloud: SessionHost): void {
  cloud.userId();
  const { owner, accounts } = cloud.store.getSnapshot().data;
  if (accounts[owner]?.aiConsent !== true) throw new DesktopCloudError("consent");
}
