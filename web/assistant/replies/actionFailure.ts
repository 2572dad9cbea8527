// The error with which applying reviewed task actions ends: an edit that the task validator
// refuses is a fault of the proposed input, not of the service.
import { DesktopCloudError } from "../../cloud/cloudError";

const TASK_RULE_CODES = /^invalid-[a-z-]+$/;

export function taskActionFailure(error: unknown): DesktopCloudError {
  if (error instanceof DesktopCloudError) return error;
  if (error instanceof Error && TASK_RULE_CODES.test(error.message)) {
    return new DesktopCloudError("invalid");
  }
  return new DesktopCloudError("server");
}
