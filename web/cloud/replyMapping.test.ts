import { describe, expect, it } from "vitest";
import { DesktopCloudError } from "./cloudError";
import { mapReply } from "./replyMapping";

const PASSWORD = "/auth/v1/token?grant_type=password";

describe("mapReply", () => {
  it.each([
    // method, path, request body, status, reply body, code
    ["POST", PASSWORD, {}, 400, { error_code: "invalid_credentials" }, "auth"],
    ["POST", "/auth/v1/signup", {}, 400, { error_code: "invalid_credentials" }, "invalid"],
    ["POST", "/auth/v1/signup", {}, 422, { code: "weak_password" }, "invalid"],
    ["GET", "/rest/v1/tasks", undefined, 401, { message: "JWT expired" }, "auth"],
    ["PATCH", "/rest/v1/tasks?id=eq.1", {}, 409, { code: "23505" }, "conflict"],
    ["PUT", "/auth/v1/user?redirect_to=x", { email: "a@b.co" }, 429, {}, "rateLimit"],
    [
      "PUT",
      "/auth/v1/user",
      { email: "a@b.co" },
      422,
      { error_code: "email_exists" },
      "emailTaken",
    ],
    [
      "PUT",
      "/auth/v1/user",
      { email: "a@b.co" },
      422,
      { code: "user_already_exists" },
      "emailTaken",
    ],
    ["PUT", "/auth/v1/user", { password: "x" }, 429, {}, "server"],
    ["PUT", "/auth/v1/user", { password: "x" }, 422, { error_code: "email_exists" }, "invalid"],
    ["GET", "/rest/v1/tasks", undefined, 429, {}, "server"],
    ["GET", "/rest/v1/tasks", undefined, 503, {}, "server"],
    ["GET", "/rest/v1/tasks", undefined, 404, {}, "server"],
  ])("%s %s %o answered %i %o is %s", (method, path, body, status, reply, code) => {
    let error: unknown;
    try {
      mapReply({ method, path, body }, status, JSON.stringify(reply));
    } catch (thrown) {
      error = thrown;
    }
    expect(error).toBeInstanceOf(DesktopCloudError);
    expect(error).toMatchObject({ code, status, message: code, name: "DesktopCloudError" });
  });

  it("answers the parsed body of a success, and null for an empty one", () => {
    const context = { method: "GET", path: "/rest/v1/tasks" };
    expect(mapReply(context, 200, '[{"id":1}]')).toEqual([{ id: 1 }]);
    expect(mapReply(context, 204, "")).toBeNull();
  });

  it.each([
    [200, "format"],
    [500, "server"],
  ])("a body that is not JSON with status %i is %s", (status, code) => {
    expect(() => mapReply({ method: "GET", path: "/rest/v1/x" }, status, "<html>")).toThrow(
      expect.objectContaining({ code, status }),
    );
  });

  it("copies a storage failure's own account of itself", () => {
    const body = JSON.stringify({ statusCode: "413", error: "Payload too large", message: "big" });
    expect(() => mapReply({ method: "POST", path: "/storage/v1/object/a/b" }, 413, body)).toThrow(
      expect.objectContaining({
        code: "server",
        storage: { statusCode: "413", error: "Payload too large", message: "big" },
      }),
    );
    expect(() => mapReply({ method: "POST", path: "/storage/v1/object/a/b" }, 400, "{}")).toThrow(
      expect.objectContaining({ storage: { statusCode: "", error: "", message: "" } }),
    );
  });
});
