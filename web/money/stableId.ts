// UUID-form ids derived from a seed text, so that every device derives the same id.

function fnv1a(text: string, seed: number): string {
  let hash = seed >>> 0;
  for (let index = 0; index < text.length; index += 1) {
    hash ^= text.charCodeAt(index);
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return hash.toString(16).padStart(8, "0");
}

/** Four 32-bit FNV-1a hashes of the seed laid out as a version-4 UUID. */
export function stableUuid(seed: string): string {
  const h0 = fnv1a(`${seed}:0`, 2166136261);
  const h1 = fnv1a(`${seed}:1`, 2654435769);
  const h2 = fnv1a(`${seed}:2`, 2246822507);
  const h3 = fnv1a(`${seed}:3`, 3266489909);
  const variant = ((parseInt(h2[0], 16) & 3) | 8).toString(16);
  return `${h0}-${h1.slice(0, 4)}-4${h1.slice(5, 8)}-${variant}${h2.slice(1, 4)}-${h2.slice(4, 8)}${h3}`;
}
