// The recording sent to the cloud transcription: at most sixty seconds of captured audio,
// averaged down to 16 kHz, as a mono 16-bit PCM WAV file.
import { DesktopCloudError } from "../cloud/cloudError";

const OUTPUT_RATE = 16_000;
const MAX_SECONDS = 60;
const HEADER_BYTES = 44;

/** Encodes the captured blocks (taken at `rate` samples per second) as a 16 kHz WAV file. */
export function encodeWav16k(blocks: readonly Float32Array[], rate: number): Blob {
  if (!Number.isFinite(rate) || rate < 8000) throw new DesktopCloudError("invalid");
  const total = blocks.reduce((sum, block) => sum + block.length, 0);
  const n = Math.min(total, Math.floor(rate * MAX_SECONDS));
  const m = Math.floor((n * OUTPUT_RATE) / rate);
  // The first n samples in one run.
  const input = new Float32Array(n);
  let filled = 0;
  for (const block of blocks) {
    if (filled >= n) break;
    const part = block.length <= n - filled ? block : block.subarray(0, n - filled);
    input.set(part, filled);
    filled += part.length;
  }

  const bytes = new ArrayBuffer(HEADER_BYTES + 2 * m);
  const view = new DataView(bytes);
  const text = (offset: number, value: string) => {
    for (let i = 0; i < value.length; i += 1) view.setUint8(offset + i, value.charCodeAt(i));
  };
  text(0, "RIFF");
  view.setUint32(4, 36 + 2 * m, true);
  text(8, "WAVE");
  text(12, "fmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, 1, true);
  view.setUint32(24, OUTPUT_RATE, true);
  view.setUint32(28, OUTPUT_RATE * 2, true);
  view.setUint16(32, 2, true);
  view.setUint16(34, 16, true);
  text(36, "data");
  view.setUint32(40, 2 * m, true);

  for (let k = 0; k < m; k += 1) {
    const start = Math.floor((k * rate) / OUTPUT_RATE);
    const end = Math.max(start + 1, Math.floor(((k + 1) * rate) / OUTPUT_RATE));
    let sum = 0;
    for (let i = start; i < end && i < n; i += 1) sum += input[i];
    const mean = Math.max(-1, Math.min(1, sum / (end - start)));
    view.setInt16(HEADER_BYTES + 2 * k, Math.trunc(mean < 0 ? mean * 32768 : mean * 32767), true);
  }
  return new Blob([bytes], { type: "audio/wav" });
}
