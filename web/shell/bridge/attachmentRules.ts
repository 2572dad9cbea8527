// The attachment types, identifiers and content limits the bridge checks before anything
// is stored, in the shell and in the browser preview alike.

export const ATTACHMENT_MIME_TYPES: readonly string[] = [
  "image/jpeg",
  "image/png",
  "image/webp",
  "image/gif",
  "image/heic",
  "image/heif",
  "audio/mpeg",
  "audio/mp4",
  "audio/x-m4a",
  "audio/wav",
  "audio/x-wav",
  "audio/webm",
  "audio/ogg",
  "application/pdf",
];

const EXTENSION_TYPES: Readonly<Record<string, string>> = {
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  png: "image/png",
  webp: "image/webp",
  gif: "image/gif",
  heic: "image/heic",
  heif: "image/heif",
  mp3: "audio/mpeg",
  m4a: "audio/x-m4a",
  mp4: "audio/mp4",
  wav: "audio/wav",
  webm: "audio/webm",
  ogg: "audio/ogg",
  oga: "audio/ogg",
  opus: "audio/ogg",
  pdf: "application/pdf",
};

export const PHOTO_ACCEPT =
  "image/jpeg,image/png,image/webp,image/gif,image/heic,image/heif,.jpg,.jpeg,.png,.webp,.gif,.heic,.heif";
export const AUDIO_ACCEPT =
  "audio/mpeg,audio/mp4,audio/x-m4a,audio/wav,audio/x-wav,audio/webm,audio/ogg,.mp3,.m4a,.mp4,.wav,.webm,.ogg,.oga,.opus";

export const MAX_ATTACHMENT_BYTES = 20_971_520;
const MAX_IDENTIFIER_LENGTH = 240;

// "image/PNG; q=1" → "image/png".
function canonicalType(type: string): string {
  return type.split(";", 1)[0].trim().toLowerCase();
}

// The stored type of a picked or recorded file: its own type when that is accepted, else
// the type its extension names, else "".
export function attachmentMimeType(type: string, fileName: string): string {
  const canonical = canonicalType(type);
  if (ATTACHMENT_MIME_TYPES.includes(canonical)) return canonical;
  const dot = fileName.lastIndexOf(".");
  if (dot < 0) return "";
  const extension = fileName.slice(dot + 1).toLowerCase();
  return Object.hasOwn(EXTENSION_TYPES, extension) ? EXTENSION_TYPES[extension] : "";
}

function isValidIdentifier(id: string): boolean {
  if (id.length === 0 || Array.from(id).length > MAX_IDENTIFIER_LENGTH) return false;
  if (id === "." || id === "..") return false;
  return !/[/\\\u0000-\u001f\u007f]/.test(id);
}

export function checkAttachmentIds(...ids: string[]): void {
  if (!ids.every((id) => typeof id === "string" && isValidIdentifier(id))) {
    throw new Error("Invalid attachment identifier.");
  }
}

// Checks the content of a new attachment; answers its canonical type and its bytes.
export function checkAttachmentContent(
  mimeType: string,
  bytes: ArrayLike<number>,
): { mimeType: string; bytes: Uint8Array } {
  const canonical = canonicalType(mimeType);
  const fits = bytes.length > 0 && bytes.length <= MAX_ATTACHMENT_BYTES;
  if (!ATTACHMENT_MIME_TYPES.includes(canonical) || !fits || !isByteArray(bytes)) {
    throw new Error("Unsupported attachment (maximum 20 MB).");
  }
  return {
    mimeType: canonical,
    bytes: bytes instanceof Uint8Array ? bytes : Uint8Array.from(bytes),
  };
}

function isByteArray(bytes: ArrayLike<number>): boolean {
  if (bytes instanceof Uint8Array) return true;
  for (let i = 0; i < bytes.length; i++) {
    const value = bytes[i];
    if (!Number.isInteger(value) || value < 0 || value > 255) return false;
  }
  return true;
}
