import { describe, expect, it } from "vitest";
import { encodeWav16k } from "./wavEncoding";

async function bytes(blob: Blob) {
  return new DataView(await blob.arrayBuffer());
}

function blocksOf(total: number, value: number | ((index: number) => number), size = 4096) {
  const blocks: Float32Array[] = [];
  for (let start = 0; start < total; start += size) {
    const block = new Float32Array(Math.min(size, total - start));
    if (typeof value === "number") block.fill(value);
    else for (let i = 0; i < block.length; i += 1) block[i] = value(start + i);
    blocks.push(block);
  }
  return blocks;
}

const ascii = (view: DataView, offset: number) =>
  String.fromCharCode(...new Uint8Array(view.buffer, offset, 4));

describe("encodeWav16k", () => {
  it("writes the RIFF header byte for byte", async () => {
    const blob = encodeWav16k([new Float32Array(480)], 48_000);
    expect(blob.type).toBe("audio/wav");
    const view = await bytes(blob);
    expect(view.byteLength).toBe(44 + 320);
    expect([ascii(view, 0), ascii(view, 8), ascii(view, 12), ascii(view, 36)]).toEqual([
      "RIFF",
      "WAVE",
      "fmt ",
      "data",
    ]);
    expect([
      view.getUint32(4, true),
      view.getUint32(16, true),
      view.getUint16(20, true),
      view.getUint16(22, true),
      view.getUint32(24, true),
      view.getUint32(28, true),
      view.getUint16(32, true),
      view.getUint16(34, true),
      view.getUint32(40, true),
    ]).toEqual([36 + 320, 16, 1, 1, 16_000, 32_000, 2, 16, 320]);
  });

  it.each([
    // seconds of input at a rate, output samples
    [75, 48_000, 960_000], // only the first sixty seconds
    [1, 44_100, 16_000],
    [1, 8_000, 16_000],
  ])(
    "%s s at %s Hz give %s samples",
    async (seconds, rate, samples) => {
      const blob = encodeWav16k(blocksOf(seconds * rate, 0.25), rate);
      expect(blob.size).toBe(44 + 2 * samples);
    },
    30_000,
  );

  it("gives 1,920,044 bytes for sixty seconds", () => {
    expect(encodeWav16k(blocksOf(60 * 48_000, 0), 48_000).size).toBe(1_920_044);
  }, 30_000);

  it("averages each span across block edges, clamps and cuts toward zero", async () => {
    // 48 kHz: three input samples per output sample; blocks of 4 so spans cross edges.
    const input = [0.5, 0.5, 0.5, -1, -1, -1, 2, 2, 2, -3, -3, -3, 0.1, 0.2, 0.3, -0.00002, 0, 0];
    const view = await bytes(
      encodeWav16k(
        blocksOf(input.length, (i) => input[i], 4),
        48_000,
      ),
    );
    const samples = Array.from({ length: 6 }, (_, k) => view.getInt16(44 + 2 * k, true));
    const mean = (Math.fround(0.1) + Math.fround(0.2) + Math.fround(0.3)) / 3;
    expect(samples).toEqual([16383, -32768, 32767, -32768, Math.trunc(mean * 32767), 0]);
  });

  it("repeats input samples when the rate is below 16 kHz", async () => {
    const view = await bytes(encodeWav16k([new Float32Array([0.5, -0.5])], 8_000));
    const samples = Array.from({ length: 4 }, (_, k) => view.getInt16(44 + 2 * k, true));
    expect(samples).toEqual([16383, 16383, -16384, -16384]);
  });

  it.each([Number.NaN, Infinity, 7_999, 0])("refuses the rate %s", (rate) => {
    expect(() => encodeWav16k([new Float32Array(10)], rate)).toThrow(
      expect.objectContaining({ name: "DesktopCloudError", code: "invalid" }),
    );
  });
});
