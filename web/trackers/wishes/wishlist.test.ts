import { describe, expect, it } from "vitest";
import { mergeWishlists, normalizeWish, normalizeWishlist, updateWish } from "./wishlist";

const wish = (id: string, title: string, updatedAt: string) => ({
  id,
  title,
  category: "travel",
  createdAt: updatedAt,
  updatedAt,
});

describe("normalizeWish", () => {
  it("keeps the fields in their rules", () => {
    expect(
      normalizeWish({
        id: " w1 ",
        title: " Kyoto ",
        note: "  ",
        category: "travel",
        targetCostMinor: 1234.6,
        currency: " twd ",
        photos: [{ id: "p" }, { id: "p", fileName: "second.png" }, "junk"],
        deletedAt: "",
      }),
    ).toEqual({
      id: "w1",
      title: "Kyoto",
      category: "travel",
      targetCostMinor: 1235,
      currency: "TWD",
      photos: [{ id: "p", fileName: "p.jpg", mimeType: "image/jpeg" }],
      createdAt: "1970-01-01T00:00:00.000Z",
      updatedAt: "1970-01-01T00:00:00.000Z",
    });
  });

  it.each([[{ id: "a" }], [{ title: "t" }], [{ id: " ", title: "t" }], [null], ["text"]])(
    "refuses %o",
    (value) => {
      expect(normalizeWish(value)).toBeNull();
    },
  );
});

describe("wish lists", () => {
  const t1 = "2025-03-01T10:00:00.000Z";
  const t2 = "2025-03-02T10:00:00.000Z";

  it("keeps the later item on equal times and sorts newest first", () => {
    const list = normalizeWishlist([
      wish("a", "first", t1),
      wish("b", "other", t2),
      wish("a", "second", t1),
    ]);
    expect(list.map((item) => item.title)).toEqual(["other", "second"]);
    expect(normalizeWishlist([wish("a", "new", t2), wish("a", "old", t1)])[0].title).toBe("new");
  });

  it("lets the second list win a merge on equal times, and keeps a deletion", () => {
    const deleted = { ...wish("a", "gone", t2), deletedAt: t2 };
    expect(mergeWishlists([wish("a", "local", t2)], [deleted])).toEqual([normalizeWish(deleted)]);
  });

  it("applies an edit to the stored list, keeping a wish added meanwhile", () => {
    const opened = [wish("a", "a", t1)];
    const storedNow = [wish("b", "added elsewhere", t2), ...opened];
    const next = updateWish(storedNow, "a", (item) => ({ ...item, deletedAt: t2, updatedAt: t2 }));
    expect(next.map((item) => [item.id, item.deletedAt])).toEqual([
      ["b", undefined],
      ["a", t2],
    ]);
  });
});
