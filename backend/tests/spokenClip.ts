// Test speech: a sentence spoken by espeak-ng and converted by GStreamer into the 16 kHz,
// 16-bit mono WAV that the transcription expects.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export function spokenClip(sentence: string): Buffer {
  const folder = mkdtempSync(join(tmpdir(), "vellacor-speech-"));
  try {
    const spoken = join(folder, "spoken.wav");
    const clip = join(folder, "clip.wav");
    execFileSync("espeak-ng", ["-v", "en-us", "-s", "150", "-w", spoken, sentence]);
    execFileSync("gst-launch-1.0", [
      "-q",
      "filesrc",
      `location=${spoken}`,
      "!",
      "wavparse",
      "!",
      "audioconvert",
      "!",
      "audioresample",
      "!",
      "audio/x-raw,rate=16000,channels=1,format=S16LE",
      "!",
      "wavenc",
      "!",
      "filesink",
      `location=${clip}`,
    ]);
    return readFileSync(clip);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
