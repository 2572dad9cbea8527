import { describe, expect, it, vi } from "vitest";
import { DesktopCloudError } from "../cloud/cloudError";
import { createVoiceCapture, joinPhrases, SPEECH_ONLINE_BACKOFF_MS } from "./voiceCapture";

type StartAnswer = number | string;

// A desktop bridge whose starts answer from a script (a number is a session, a text is the
// rejection), with a clock the test moves.
function setup(options: { isMacOS: boolean; isDesktop?: boolean; starts?: StartAnswer[] }) {
  const starts = [...(options.starts ?? [])];
  let time = 1_000_000;
  const calls: string[] = [];
  const recorder = { finish: vi.fn(() => new Blob(["wav"])), cancel: vi.fn() };
  const deps = {
    isDesktop: options.isDesktop ?? true,
    isMacOS: options.isMacOS,
    speechStart: vi.fn(async (_locale: string, mode: string) => {
      calls.push(mode);
      const answer = starts.shift();
      if (answer === undefined) throw "unavailable";
      if (typeof answer === "string") throw answer;
      return answer;
    }),
    speechStop: vi.fn(async (_session: number): Promise<string[]> => ["Buy milk"]),
    speechCancel: vi.fn(async () => null),
    now: () => time,
    record: vi.fn(async () => recorder),
  };
  const start = createVoiceCapture(deps);
  const transcribe = vi.fn(async () => "transcribed");
  return {
    deps,
    calls,
    recorder,
    transcribe,
    script: (...answers: StartAnswer[]) => starts.push(...answers),
    advance: (ms: number) => (time += ms),
    start: (isActive = () => true, locale = "en-US") => start(locale, isActive, transcribe),
  };
}

describe("startVoiceSession's modes", () => {
  it.each([
    // platform, start answers, modes tried, outcome
    [true, [7], ["online"], "dictation"],
    [true, ["language"], ["online"], "recording"],
    [true, ["unavailable"], ["online"], "recording"],
    [true, ["network"], ["online"], "network"],
    [true, ["microphone"], ["online"], "microphone"],
    [true, ["privacy"], ["online"], "privacy"],
    [true, ["noSpeech"], ["online"], "noSpeech"],
    [true, ["something else"], ["online"], "recording"],
    [false, [7], ["online"], "dictation"],
    [false, ["network", 8], ["online", "offline"], "dictation"],
    [false, ["language", "language"], ["online", "offline"], "recording"],
    [false, ["unavailable", "network"], ["online", "offline"], "network"],
    [false, ["language", "microphone"], ["online", "offline"], "microphone"],
  ] as const)(
    "macOS %s, starts %j: tries %j and gives %s",
    async (isMacOS, starts, modes, outcome) => {
      const t = setup({ isMacOS, starts: [...starts] });
      const started = t.start();
      if (outcome === "dictation" || outcome === "recording") {
        const session = await started;
        expect(session).not.toBeNull();
        await expect(session!.finish()).resolves.toBe(
          outcome === "dictation" ? "Buy milk" : "transcribed",
        );
        expect(t.deps.record).toHaveBeenCalledTimes(outcome === "recording" ? 1 : 0);
      } else {
        await expect(started).rejects.toMatchObject({ name: "SpeechError", code: outcome });
        expect(t.deps.record).not.toHaveBeenCalled();
      }
      expect(t.calls).toEqual(modes);
    },
  );

  it("rests online dictation for ten minutes after a network failure outside macOS", async () => {
    const t = setup({ isMacOS: false, starts: ["network", 1] });
    await t.start();
    t.script(2);
    t.advance(SPEECH_ONLINE_BACKOFF_MS - 1);
    await t.start();
    expect(t.calls).toEqual(["online", "offline", "offline"]);
    t.advance(1);
    t.script(3);
    await t.start();
    expect(t.calls.at(-1)).toBe("online");
  });

  it("also rests after an online session's stop fails with network, but never on macOS", async () => {
    const t = setup({ isMacOS: false, starts: [1] });
    t.deps.speechStop.mockRejectedValueOnce("network");
    const session = await t.start();
    await expect(session!.finish()).rejects.toMatchObject({ code: "network" });
    t.script(2);
    await t.start();
    expect(t.calls).toEqual(["online", "offline"]);

    const mac = setup({ isMacOS: true, starts: ["network"] });
    await expect(mac.start()).rejects.toMatchObject({ code: "network" });
    mac.script(3);
    await mac.start();
    expect(mac.calls).toEqual(["online", "online"]);
  });

  it("answers null for a cancelled start, and cancels a session nobody wants any more", async () => {
    const t = setup({ isMacOS: true, starts: ["cancelled"] });
    await expect(t.start()).resolves.toBeNull();
    expect(t.deps.record).not.toHaveBeenCalled();

    t.script(4);
    await expect(t.start(() => false)).resolves.toBeNull();
    expect(t.deps.speechCancel).toHaveBeenCalledWith(4);

    // A fallback code while the caller lost interest: no recording is tried.
    t.script("language");
    await expect(t.start(() => false)).resolves.toBeNull();
    expect(t.deps.record).not.toHaveBeenCalled();
  });

  it("records in the page outside the shell and hands the file to the transcription", async () => {
    const t = setup({ isMacOS: false, isDesktop: false });
    const signal = new AbortController().signal;
    const session = await t.start();
    await expect(session!.finish(signal)).resolves.toBe("transcribed");
    expect(t.transcribe).toHaveBeenCalledWith(expect.any(Blob), signal);
    expect(t.deps.speechStart).not.toHaveBeenCalled();
    session!.cancel();
    expect(t.recorder.cancel).toHaveBeenCalled();

    t.deps.record.mockResolvedValueOnce(null as never);
    await expect(t.start()).resolves.toBeNull();
  });

  it("ends a native session with the joined phrases, or noSpeech when they are blank", async () => {
    const t = setup({ isMacOS: true, starts: [5, 6] });
    t.deps.speechStop.mockResolvedValueOnce([" ", ""]);
    const blank = await t.start();
    await expect(blank!.finish()).rejects.toMatchObject({ code: "noSpeech" });
    t.deps.speechStop.mockResolvedValueOnce(["明天", "開會"]);
    const chinese = await t.start(() => true, "zh-TW");
    await expect(chinese!.finish()).resolves.toBe("明天開會");
    chinese!.cancel();
    expect(t.deps.speechCancel).toHaveBeenCalledWith(6);
  });
});

describe("joinPhrases", () => {
  it.each([
    ["en-US", ["Buy milk", " then eggs "], "Buy milk then eggs"],
    ["zh-TW", ["明天", "開會"], "明天開會"],
    ["JA", ["明日", "会議"], "明日会議"],
    ["yue-HK", ["聽日", "開會"], "聽日開會"],
    ["fr", ["", "  ", "Acheter"], "Acheter"],
  ])("%s %j", (locale, phrases, text) => {
    expect(joinPhrases(locale, phrases)).toBe(text);
  });
});

describe("the recording's errors", () => {
  it("passes an unusable sample rate on as the cloud's invalid error", async () => {
    const t = setup({ isMacOS: false, isDesktop: false });
    t.recorder.finish.mockImplementationOnce(() => {
      throw new DesktopCloudError("invalid");
    });
    const session = await t.start();
    await expect(session!.finish()).rejects.toMatchObject({ code: "invalid" });
  });
});
