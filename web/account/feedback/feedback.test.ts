import { describe, expect, it } from "vitest";
import { newReport } from "./report";
import {
  filterWallByVersion,
  hasUnseenReply,
  normaliseWallItem,
  searchWall,
  sortWall,
  wallVersions,
  type WallItem,
} from "./wall";

function item(id: string, fields: Record<string, unknown> = {}): WallItem {
  return normaliseWallItem({ id, title: `t${id}`, reply: "r", ...fields })!;
}

describe("question wall", () => {
  it.each([
    ["someone else's unanswered question", { id: "1", title: "q", mine: false }, false],
    ["own unanswered question", { id: "1", title: "q", is_mine: true }, true],
    ["answered question", { id: "1", description: "q", reply: "a" }, true],
    ["no id", { title: "q", reply: "a" }, false],
    ["no title or text", { id: "1", title: " ", reply: "a" }, false],
  ])("%s shown: %s", (_name, row, shown) => expect(normaliseWallItem(row) !== null).toBe(shown));

  it("reads reply_seen_at before reply_seen", () => {
    expect(item("1", { mine: true, reply_seen_at: null, reply_seen: true }).replySeen).toBe(false);
    expect(item("1", { mine: true, reply_seen: true }).replySeen).toBe(true);
  });

  it("orders own unseen replies first, then own, then newest", () => {
    const items = [
      item("old", { replied_at: "2026-01-01T00:00:00Z" }),
      item("new", { replied_at: "2026-03-01T00:00:00Z" }),
      item("mineSeen", { mine: true, reply_seen: true, replied_at: "2026-04-01T00:00:00Z" }),
      item("mineUnseen", { mine: true, reply_seen: false, replied_at: "2025-01-01T00:00:00Z" }),
      item("bad", { replied_at: "not a time" }),
    ];
    expect(sortWall(items).map((i) => i.id)).toEqual([
      "mineUnseen",
      "mineSeen",
      "new",
      "old",
      "bad",
    ]);
    expect(hasUnseenReply(items)).toBe(true);
    expect(hasUnseenReply(items.map((i) => ({ ...i, replySeen: true })))).toBe(false);
  });

  it("lists versions numerically, newest first, and filters and searches", () => {
    const items = ["1.2", "1.10.0", "1.9.2", "1.10.0"].map((v, n) =>
      item(String(n), { replied_version: v, category: n === 0 ? "Sync" : "other" }),
    );
    expect(wallVersions(items)).toEqual(["1.10.0", "1.9.2", "1.2"]);
    expect(filterWallByVersion(items, "1.10.0").map((i) => i.id)).toEqual(["1", "3"]);
    expect(searchWall(items, "  SYNC ").map((i) => i.id)).toEqual(["0"]);
    expect(searchWall(items, "")).toHaveLength(4);
  });
});

describe("new report", () => {
  const env = {
    userAgent: "Mozilla/5.0 (X11; Linux x86_64)",
    platform: "Linux x86_64",
    linuxShell: false,
  };

  it.each([
    ["", "First line\nsecond line", "First line"],
    ["  Typed  ", "body", "Typed"],
    ["", "x".repeat(300), "x".repeat(120)],
  ])("title %j with description gives %j", (title, description, expected) =>
    expect(newReport({ category: "crash", title, description }, "1.1.0", env).title).toBe(expected),
  );

  it("cuts the description to 2,000 characters", () => {
    const report = newReport(
      { category: "data", title: "", description: "y".repeat(2500) },
      "1.1.0",
      env,
    );
    expect(report.description).toHaveLength(2000);
  });

  it.each([
    [{ ...env, linuxShell: true }, "linux"],
    [{ ...env, userAgent: "… Macintosh; Intel Mac OS X" }, "macos"],
    [env, "windows"],
  ])("platform %#", (environment, platform) =>
    expect(
      newReport({ category: "other", title: "", description: "d" }, "1.1.0", environment).platform,
    ).toBe(platform),
  );
});
