import { describe, expect, it } from "vitest";
import { emailChangeValid, pendingEmail } from "./emailChange";
import { avatarInitials, playerId } from "./identity";
import { signInMethods, visibleEmail } from "./signInMethods";
import { deleteConfirmed, syncStatus } from "./syncStatus";

const ID = "3f2a9c1e-1111-2222-3333-444455556666";

describe("identity", () => {
  it.each([
    [ID, "#VL-3F2A9C1E"],
    [`supabase:${ID}`, "#VL-3F2A9C1E"],
  ])("playerId(%s) is %s", (id, shown) => expect(playerId(id)).toBe(shown));

  it.each([
    ["ada lovelace", "AL"],
    ["élodie", "É"],
    ["王小明", "王小"],
    ["   ", "VL"],
    ["", "VL"],
    ["Ольга Петрова", "ОП"],
  ])("avatarInitials(%j) is %s", (name, initials) => expect(avatarInitials(name)).toBe(initials));
});

describe("deleteConfirmed", () => {
  it.each([
    ["DELETE", true],
    ["delete", false],
    [" DELETE", false],
    ["DELETE ", false],
    ["", false],
  ])("%j → %s", (typed, ok) => expect(deleteConfirmed(typed)).toBe(ok));
});

describe("syncStatus", () => {
  it.each([
    [{ sync: "idle", lastSync: "2026-01-02T03:04:05Z" }, true, "syncReady"],
    [{ sync: "idle", lastSync: null }, true, "syncPending"],
    [{ sync: "error", lastSync: null }, true, "syncFailed"],
    [{ sync: "syncing", lastSync: null }, true, "syncing"],
    [{ sync: "disabled", lastSync: null }, false, "syncDisabled"],
    [{ sync: "idle", lastSync: "2026-01-02T03:04:05Z" }, false, "syncDisabled"],
  ] as const)("%j with sync %s shows %s", (state, on, text) =>
    expect(syncStatus(state, on).text).toBe(text),
  );
});

describe("sign-in methods", () => {
  const wx = `wx-${"a".repeat(40)}@wechat.example.com`;
  const summary = (user: object) =>
    signInMethods(user).map((m) => `${m.id}:${m.current ? "current" : m.linked ? "linked" : "no"}`);

  it.each([
    [
      "WeChat only",
      { email: wx, app_metadata: {} },
      ["google:no", "apple:no", "wechat:current", "email:no"],
    ],
    [
      "Apple hidden address",
      {
        email: "apple.abc123@apple.vellacor.invalid",
        identities: [{ provider: "apple" }],
        app_metadata: { provider: "apple" },
      },
      ["google:no", "apple:current", "wechat:no", "email:no"],
    ],
    [
      "Apple plus a real e-mail",
      {
        email: "me@example.com",
        app_metadata: { provider: "email", providers: ["apple", "email"] },
      },
      ["google:no", "apple:linked", "wechat:no", "email:current"],
    ],
    [
      "e-mail only",
      { email: "me@example.com", app_metadata: { provider: "email", providers: ["email"] } },
      ["google:no", "apple:no", "wechat:no", "email:current"],
    ],
  ])("%s", (_name, user, expected) => expect(summary(user)).toEqual(expected));

  it.each([
    [`wx-${"0".repeat(40)}@x.cn`, ""],
    ["Apple.xyz@APPLE.VELLACOR.INVALID", ""],
    ["me@example.com", "me@example.com"],
    [null, ""],
  ])("visibleEmail(%j) is %j", (address, shown) => expect(visibleEmail(address)).toBe(shown));
});

describe("e-mail change", () => {
  const local = (n: number) => `${"a".repeat(n)}@example.com`;
  it.each([
    ["new@example.com", true],
    ["ME@Example.com", false],
    [local(254 - 12), true],
    [local(255 - 12), false],
    ["no-at-sign", false],
    ["a@b@c.com", false],
    ["a b@c.com", false],
  ])("%s valid: %s", (typed, ok) => expect(emailChangeValid(typed, "me@example.com")).toBe(ok));

  it("prefers the backend's pending address and ignores a local one equal to the current", () => {
    expect(pendingEmail({ email: "me@x.com", new_email: " n@x.com " }, "o@x.com")).toBe("n@x.com");
    expect(pendingEmail({ email: "me@x.com" }, "ME@x.com")).toBe("");
    expect(pendingEmail({ email: "me@x.com", new_email: "" }, "o@x.com")).toBe("o@x.com");
  });
});
