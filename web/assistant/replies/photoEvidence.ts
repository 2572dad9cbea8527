// The photo evidence stored with chat messages: packed into a bounded JSON text, read back
// into plain lines for the history, the middle cut that bounds long history texts, and the
// placeholder for a missing thumbnail.

export interface Thumbnail {
  thumbnail: string;
  width: number;
  height: number;
}

/** A fixed 1 by 1 white JPEG that stands for a missing thumbnail; never shown. */
export const BLANK_THUMBNAIL: Thumbnail = {
  thumbnail:
    "data:image/jpeg;base64,/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAsICAoIBwsKCQoNDAsNERwSEQ8PESIZGhQcKSQrKigkJyctMkA3LTA9MCcnOEw5PUNFSElIKzZPVU5GVEBHSEX/wAALCAABAAEBASIA/8QAFAABAAAAAAAAAAAAAAAAAAAAB//EABQQAQAAAAAAAAAAAAAAAAAAAAD/2gAIAQEAAD8AXH//2Q==",
  width: 1,
  height: 1,
};

export function isBlankThumbnail(value: unknown): boolean {
  if (typeof value !== "object" || value === null) return false;
  const image = value as Partial<Thumbnail>;
  return (
    image.thumbnail === BLANK_THUMBNAIL.thumbnail &&
    image.width === BLANK_THUMBNAIL.width &&
    image.height === BLANK_THUMBNAIL.height
  );
}

const isHighSurrogate = (code: number) => code >= 0xd800 && code <= 0xdbff;
const isLowSurrogate = (code: number) => code >= 0xdc00 && code <= 0xdfff;

/** The text cut to `limit` characters by keeping its beginning and end around "[…]". */
export function middleTruncate(text: string, limit = 2000): string {
  if (text.length <= limit) return text;
  if (limit <= 6) return "";
  const kept = limit - 5;
  const headLength = Math.ceil(kept / 2);
  let head = text.slice(0, headLength);
  let tail = text.slice(text.length - (kept - headLength));
  if (head && isHighSurrogate(head.charCodeAt(head.length - 1))) head = head.slice(0, -1);
  if (tail && isLowSurrogate(tail.charCodeAt(0))) tail = tail.slice(1);
  return `${head}\n[…]\n${tail}`;
}

const VISIBLE_TEXT_POINTS = 4000;
const LIMITS = { visualDescription: 2400, visibleText: 4800, layout: 1800 } as const;

// The longest prefix (in code points) whose JSON string form, with "…" appended, fits.
function fitJsonString(text: string, limit: number): string {
  if (JSON.stringify(text).length <= limit) return text;
  const points = [...text];
  let low = 0;
  let high = points.length;
  while (low < high) {
    const middle = Math.ceil((low + high) / 2);
    if (JSON.stringify(`${points.slice(0, middle).join("")}…`).length <= limit) low = middle;
    else high = middle - 1;
  }
  return `${points.slice(0, low).join("")}…`;
}

function capVisibleText(text: string): string {
  const points = [...text.trim()];
  return points.length > VISIBLE_TEXT_POINTS
    ? `${points.slice(0, VISIBLE_TEXT_POINTS).join("")}…`
    : points.join("");
}

/** The photo's evidence as one bounded JSON text; it always begins with `visualDescription`. */
export function packPhotoEvidence(evidence: string, visibleText: string, layout: string): string {
  return JSON.stringify({
    visualDescription: fitJsonString(evidence, LIMITS.visualDescription),
    visibleText: fitJsonString(capVisibleText(visibleText), LIMITS.visibleText),
    ...(layout ? { layout: fitJsonString(layout, LIMITS.layout) } : {}),
  });
}

export interface PhotoEvidence {
  visualDescription: string;
  visibleText: string;
}

const EVIDENCE_START = '{"visualDescription":';

// The evidence is the whole content when it is the evidence object; otherwise the line that
// starts with it after the caption, so that a caption cannot fake it.
export function readEvidenceJson(content: string, caption: string): PhotoEvidence | undefined {
  let json: string;
  if (/^\s*\{\s*"visualDescription"\s*:/.test(content)) {
    json = content;
  } else {
    const captionAt = caption ? content.indexOf(caption) : -1;
    const from = captionAt >= 0 ? captionAt + caption.length : 0;
    const start = content.indexOf(EVIDENCE_START, from);
    if (start < 0) return undefined;
    const lineEnd = content.indexOf("\n", start);
    json = content.slice(start, lineEnd < 0 ? undefined : lineEnd);
  }
  let value: unknown;
  try {
    value = JSON.parse(json);
  } catch {
    return undefined;
  }
  if (typeof value !== "object" || value === null) return undefined;
  const { visualDescription, visibleText } = value as Record<string, unknown>;
  if (typeof visualDescription !== "string") return undefined;
  return { visualDescription, visibleText: typeof visibleText === "string" ? visibleText : "" };
}

/** A stored photo message as plain lines: caption, what the photo shows, its text. */
export function photoHistoryText(content: string, caption: string): string {
  const evidence = readEvidenceJson(content, caption);
  if (!evidence) return content;
  return [[...caption].slice(0, 100).join(""), evidence.visualDescription, evidence.visibleText]
    .filter(Boolean)
    .join("\n");
}
