import { describe, expect, it } from "vitest";
import { DesktopCloudError } from "../../cloud/cloudError";
import { cloudErrorText } from "../../cloud/cloudErrorText";
import { validateTask } from "../../tasks/validateTask";
import { taskActionFailure } from "./actionFailure";

describe("taskActionFailure", () => {
  it("reports an edit that the task validator refuses as an input problem", () => {
    let thrown: unknown;
    try {
      validateTask({ id: "t1", title: "   " });
    } catch (error) {
      thrown = error;
    }
    const failure = taskActionFailure(thrown);
    expect(failure.code).toBe("invalid");
    expect(cloudErrorText("en", failure)).toBe("Check the input and retry.");
  });

  it("keeps cloud errors and turns anything else into a service failure", () => {
    const conflict = new DesktopCloudError("conflict");
    expect(taskActionFailure(conflict)).toBe(conflict);
    expect(taskActionFailure(new Error("boom")).code).toBe("server");
    expect(taskActionFailure("invalid-task").code).toBe("server");
  });
});
