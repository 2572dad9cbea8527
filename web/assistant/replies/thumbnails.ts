// Photo thumbnails stored with chat messages: JPEG data URLs of at most 360 pixels on the
// longer side and 60,000 characters.
import type { ChatMessage } from "../../tasks/chatTypes";
import { BLANK_THUMBNAIL, type Thumbnail } from "./photoEvidence";

export const THUMBNAIL_SIDE = 360;
export const THUMBNAIL_MAX_CHARS = 60_000;
const JPEG_PREFIX = "data:image/jpeg;base64,";
const QUALITIES = [0.65, 0.4];

/** The message's thumbnail when it is a real one that fits the limits. */
export function messageThumbnail(message: ChatMessage): string | undefined {
  const image = message.image;
  const thumbnail =
    typeof image === "object" && image !== null
      ? (image as { thumbnail?: unknown }).thumbnail
      : undefined;
  return typeof thumbnail === "string" &&
    thumbnail.length <= THUMBNAIL_MAX_CHARS &&
    thumbnail.startsWith(JPEG_PREFIX) &&
    thumbnail !== BLANK_THUMBNAIL.thumbnail
    ? thumbnail
    : undefined;
}

/** The canvas size of a thumbnail: scaled down to 360 pixels on the longer side, never up. */
export function thumbnailSize(width: number, height: number): { width: number; height: number } {
  const scale = Math.min(1, THUMBNAIL_SIDE / Math.max(width, height));
  return {
    width: Math.max(1, Math.round(width * scale)),
    height: Math.max(1, Math.round(height * scale)),
  };
}

/** A thumbnail of the image file, or the placeholder when none can be made. */
export async function makeThumbnail(file: Blob): Promise<Thumbnail> {
  let bitmap: ImageBitmap | undefined;
  try {
    bitmap = await createImageBitmap(file);
    const size = thumbnailSize(bitmap.width, bitmap.height);
    const canvas = document.createElement("canvas");
    canvas.width = size.width;
    canvas.height = size.height;
    const context = canvas.getContext("2d");
    if (!context) return BLANK_THUMBNAIL;
    context.fillStyle = "#ffffff";
    context.fillRect(0, 0, size.width, size.height);
    context.drawImage(bitmap, 0, 0, size.width, size.height);
    for (const quality of QUALITIES) {
      const url = canvas.toDataURL("image/jpeg", quality);
      if (url.startsWith(JPEG_PREFIX) && url.length <= THUMBNAIL_MAX_CHARS) {
        return { thumbnail: url, ...size };
      }
    }
    return BLANK_THUMBNAIL;
  } catch {
    return BLANK_THUMBNAIL;
  } finally {
    bitmap?.close();
  }
}
