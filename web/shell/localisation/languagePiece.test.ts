import { describe, expect, it } from "vitest";
import { languagePiece } from "./languagePiece";

// A piece whose tables answer when released, counting their fetches.
function heldPiece(tables: Record<string, string | Error>) {
  const fetches: string[] = [];
  const releases: (() => void)[] = [];
  const loaders = Object.fromEntries(
    Object.entries(tables).map(([name, table]) => [
      name,
      () => {
        fetches.push(name);
        return new Promise<string>((resolve, reject) =>
          releases.push(() => (table instanceof Error ? reject(table) : resolve(table))),
        );
      },
    ]),
  );
  const piece = languagePiece(
    (code) => (code.startsWith("zh") ? null : code.slice(0, 2)),
    loaders,
    "source",
  );
  return { piece, fetches, release: () => releases.splice(0).forEach((go) => go()) };
}

describe("languagePiece", () => {
  it("is ready at once, with the fallback, for a code that needs no table", async () => {
    const { piece, fetches } = heldPiece({ en: "english" });
    expect(piece.isReady("zh-TW")).toBe(true);
    await piece.load("zh-TW");
    expect(piece.table("zh-TW")).toBe("source");
    expect(fetches).toEqual([]);
  });

  it("answers the fallback until the table arrives, then the table for every code of it", async () => {
    const { piece, fetches, release } = heldPiece({ en: "english" });
    const loads = [piece.load("en-GB"), piece.load("en-US")];
    expect(piece.isReady("en-US")).toBe(false);
    expect(piece.table("en-US")).toBe("source");
    release();
    await Promise.all(loads);
    expect(fetches).toEqual(["en"]);
    expect(piece.isReady("en-GB")).toBe(true);
    expect(piece.table("en-US")).toBe("english");
    await piece.load("en");
    expect(fetches).toEqual(["en"]);
  });

  it("keeps the fallback, ready, when a table cannot be fetched", async () => {
    const { piece, fetches, release } = heldPiece({ de: new Error("offline") });
    const load = piece.load("de");
    release();
    await expect(load).resolves.toBeUndefined();
    expect(piece.isReady("de")).toBe(true);
    expect(piece.table("de")).toBe("source");
    await piece.load("de");
    expect(fetches).toEqual(["de"]);
  });
});
