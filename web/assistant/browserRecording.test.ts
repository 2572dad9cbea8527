import { describe, expect, it, vi } from "vitest";
import { startBrowserRecording, type RecordingDevices } from "./browserRecording";

// A microphone stream and audio context that record what was done to them.
function devices(options: { rate?: number; permission?: Error } = {}) {
  const track = { stop: vi.fn() };
  const stream = { getTracks: () => [track] } as unknown as MediaStream;
  const processor = {
    onaudioprocess: null as ((event: unknown) => void) | null,
    connect: vi.fn(),
    disconnect: vi.fn(),
  };
  const context = {
    state: "running",
    sampleRate: options.rate ?? 16_000,
    destination: {},
    resume: vi.fn(async () => {}),
    close: vi.fn(async () => {
      context.state = "closed";
    }),
    createMediaStreamSource: vi.fn(() => ({ connect: vi.fn() })),
    createScriptProcessor: vi.fn(() => processor),
  };
  const recording: RecordingDevices = {
    getUserMedia: vi.fn(async () => {
      if (options.permission) throw options.permission;
      return stream;
    }),
    createAudioContext: () => context as unknown as AudioContext,
  };
  const play = (samples: number[]) => {
    const output = new Float32Array(samples.length).fill(0.7);
    processor.onaudioprocess?.({
      inputBuffer: { getChannelData: () => new Float32Array(samples) },
      outputBuffer: { getChannelData: () => output },
    });
    return output;
  };
  return { recording, track, context, processor, play };
}

describe("startBrowserRecording", () => {
  it("asks for one echo-cancelled, noise-suppressed channel and keeps silent copies", async () => {
    const d = devices();
    const recorder = await startBrowserRecording(() => true, d.recording);
    expect(d.recording.getUserMedia).toHaveBeenCalledWith({
      audio: { channelCount: 1, echoCancellation: true, noiseSuppression: true },
      video: false,
    });
    expect(d.context.createScriptProcessor).toHaveBeenCalledWith(4096, 1, 1);
    expect(d.play([0.5, -0.5])).toEqual(new Float32Array([0, 0]));
    const wav = recorder!.finish();
    expect(wav.size).toBe(44 + 4);
    expect(d.track.stop).toHaveBeenCalled();
    expect(d.processor.disconnect).toHaveBeenCalled();
    expect(d.context.close).toHaveBeenCalled();
  });

  it.each([
    ["before the audio context", [false]],
    ["after the audio context resumed", [true, false]],
  ])("releases the microphone when the caller stops wanting it %s", async (_when, answers) => {
    const d = devices();
    const isActive = vi.fn(() => answers.shift() ?? false);
    await expect(startBrowserRecording(isActive, d.recording)).resolves.toBeNull();
    expect(d.track.stop).toHaveBeenCalled();
  });

  it("passes a refused permission on unchanged", async () => {
    const refused = new DOMException("no", "NotAllowedError");
    const d = devices({ permission: refused });
    await expect(startBrowserRecording(() => true, d.recording)).rejects.toBe(refused);
  });

  it("cancels by releasing everything, and an unusable rate fails at finish", async () => {
    const d = devices({ rate: 0 });
    const recorder = await startBrowserRecording(() => true, d.recording);
    recorder!.cancel();
    expect(d.track.stop).toHaveBeenCalled();
    expect(() => recorder!.finish()).toThrow(expect.objectContaining({ code: "invalid" }));
  });
});
