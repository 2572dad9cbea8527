import { afterEach, describe, expect, it, vi } from "vitest";
import type { ChatMessage } from "../../tasks/chatTypes";
import { BLANK_THUMBNAIL } from "./photoEvidence";
import { makeThumbnail, messageThumbnail, thumbnailSize } from "./thumbnails";

const JPEG = "data:image/jpeg;base64,";

describe("thumbnailSize", () => {
  it.each([
    [4000, 3000, 360, 270],
    [3000, 4000, 270, 360],
    [200, 100, 200, 100],
    [10000, 10, 360, 1],
  ])("%i×%i → %i×%i", (width, height, w, h) => {
    expect(thumbnailSize(width, height)).toEqual({ width: w, height: h });
  });
});

describe("messageThumbnail", () => {
  const withThumbnail = (thumbnail: unknown) =>
    ({ id: "m", role: "user", content: "", createdAt: "", image: { thumbnail } }) as ChatMessage;

  it("answers only real JPEG thumbnails within the size limit", () => {
    expect(messageThumbnail(withThumbnail(`${JPEG}abc`))).toBe(`${JPEG}abc`);
    expect(messageThumbnail(withThumbnail(`${JPEG}${"a".repeat(60_000)}`))).toBeUndefined();
    expect(messageThumbnail(withThumbnail("data:image/png;base64,abc"))).toBeUndefined();
    expect(messageThumbnail(withThumbnail(BLANK_THUMBNAIL.thumbnail))).toBeUndefined();
    expect(messageThumbnail(withThumbnail(7))).toBeUndefined();
  });
});

describe("makeThumbnail", () => {
  afterEach(() => vi.unstubAllGlobals());

  function stubCanvas(urls: string[], bitmap = { width: 4000, height: 3000, close: vi.fn() }) {
    const qualities: number[] = [];
    const canvas = {
      width: 0,
      height: 0,
      getContext: () => ({ fillRect: vi.fn(), drawImage: vi.fn(), fillStyle: "" }),
      toDataURL: (_type: string, quality: number) => {
        qualities.push(quality);
        return urls.shift() ?? "";
      },
    };
    vi.stubGlobal(
      "createImageBitmap",
      vi.fn(async () => bitmap),
    );
    vi.stubGlobal("document", { createElement: () => canvas });
    return { bitmap, canvas, qualities };
  }

  it("draws a scaled JPEG, trying a lower quality when the first is too large", async () => {
    const { bitmap, qualities } = stubCanvas([`${JPEG}${"a".repeat(60_000)}`, `${JPEG}small`]);
    expect(await makeThumbnail(new Blob())).toEqual({
      thumbnail: `${JPEG}small`,
      width: 360,
      height: 270,
    });
    expect(qualities).toEqual([0.65, 0.4]);
    expect(bitmap.close).toHaveBeenCalled();
  });

  it("answers the placeholder when nothing fits or the image cannot be read", async () => {
    stubCanvas([`${JPEG}${"a".repeat(60_000)}`, "data:,"]);
    expect(await makeThumbnail(new Blob())).toBe(BLANK_THUMBNAIL);
    vi.stubGlobal(
      "createImageBitmap",
      vi.fn(async () => Promise.reject(new Error("decode"))),
    );
    expect(await makeThumbnail(new Blob())).toBe(BLANK_THUMBNAIL);
  });
});
