// Reads the JSON a model answered, which may come wrapped in one fenced code block.
import { DesktopCloudError } from "../../cloud/cloudError";

/** The text without one leading fence (optionally marked json) and one trailing fence. */
export function withoutCodeFence(text: string): string {
  return text
    .trim()
    .replace(/^```(?:json)?\s*/i, "")
    .replace(/\s*```$/, "");
}

/** The model's JSON value; text that is not JSON is `format`. */
export function parseModelJson(content: string): unknown {
  try {
    return JSON.parse(withoutCodeFence(content));
  } catch {
    throw new DesktopCloudError("format");
  }
}
