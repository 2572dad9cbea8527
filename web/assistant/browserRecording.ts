// Recording in the page: the microphone through a script processor that keeps copies of
// the captured blocks and plays nothing, encoded at the end as a 16 kHz WAV file.
import { encodeWav16k } from "./wavEncoding";

const BLOCK_FRAMES = 4096;

export interface BrowserRecorder {
  /** Releases the microphone and answers the recording as a WAV file. */
  finish(): Blob;
  /** Releases the microphone and drops the recording. */
  cancel(): void;
}

/** What the recorder needs of the browser; tests give their own. */
export interface RecordingDevices {
  getUserMedia(constraints: MediaStreamConstraints): Promise<MediaStream>;
  createAudioContext(): AudioContext;
}

const browserDevices: RecordingDevices = {
  getUserMedia: (constraints) => navigator.mediaDevices.getUserMedia(constraints),
  createAudioContext: () => new AudioContext(),
};

/**
 * Starts recording from the microphone; null when the caller stopped wanting it while the
 * microphone or the audio context was opening. The browser's permission errors are thrown
 * unchanged.
 */
export async function startBrowserRecording(
  isActive: () => boolean,
  devices: RecordingDevices = browserDevices,
): Promise<BrowserRecorder | null> {
  const stream = await devices.getUserMedia({
    audio: { channelCount: 1, echoCancellation: true, noiseSuppression: true },
    video: false,
  });
  let context: AudioContext | null = null;
  let processor: ScriptProcessorNode | null = null;
  const release = () => {
    processor?.disconnect();
    for (const track of stream.getTracks()) track.stop();
    if (context && context.state !== "closed") void context.close().catch(() => {});
  };
  try {
    if (!isActive()) {
      release();
      return null;
    }
    context = devices.createAudioContext();
    await context.resume();
    if (!isActive()) {
      release();
      return null;
    }
    const rate = context.sampleRate;
    const blocks: Float32Array[] = [];
    const input = context.createMediaStreamSource(stream);
    processor = context.createScriptProcessor(BLOCK_FRAMES, 1, 1);
    processor.onaudioprocess = (event) => {
      blocks.push(new Float32Array(event.inputBuffer.getChannelData(0)));
      event.outputBuffer.getChannelData(0).fill(0);
    };
    input.connect(processor);
    processor.connect(context.destination);
    return {
      finish() {
        release();
        return encodeWav16k(blocks, rate);
      },
      cancel: release,
    };
  } catch (error) {
    release();
    throw error;
  }
}
