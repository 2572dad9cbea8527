// The transcription with a speech provider configured: the checked clip and its language go to
// the scripted provider, its transcript comes back; its failures answer without its details,
// and refused clips never reach it.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { call, signUp, startBackend, type Backend, type Session } from "./harness.js";
import { startScriptedProvider, type ScriptedProvider } from "./scriptedProvider.js";

const KEY = "sk-asr-secret-0815";
const CONSENT = { "X-Vellacor-AI-Consent": "1" };

let provider: ScriptedProvider;
let backend: Backend;
let me: Session;

before(async () => {
  provider = await startScriptedProvider();
  backend = await startBackend({
    args: ["--ai-timeout-ms", "3000"],
    env: {
      VELLACOR_ASR_BASE_URL: provider.baseUrl,
      VELLACOR_ASR_API_KEY: KEY,
      VELLACOR_ASR_MODEL: "test-asr",
    },
  });
  me = await signUp(backend, "asr");
});
after(async () => {
  await backend.stop();
  await provider.stop();
});

/** A 16 kHz, 16-bit mono WAV of `samples` samples of a rising ramp. */
function wav(samples: number): Buffer {
  const clip = Buffer.alloc(44 + 2 * samples);
  clip.write("RIFF", 0, "ascii");
  clip.writeUInt32LE(36 + 2 * samples, 4);
  clip.write("WAVEfmt ", 8, "ascii");
  clip.writeUInt32LE(16, 16);
  clip.writeUInt16LE(1, 20);
  clip.writeUInt16LE(1, 22);
  clip.writeUInt32LE(16000, 24);
  clip.writeUInt32LE(32000, 28);
  clip.writeUInt16LE(2, 32);
  clip.writeUInt16LE(16, 34);
  clip.write("data", 36, "ascii");
  clip.writeUInt32LE(2 * samples, 40);
  for (let k = 0; k < samples; k += 1) clip.writeInt16LE((k * 7) % 32000, 44 + 2 * k);
  return clip;
}

const CLIP = wav(1600);

const transcribe = (locale: unknown, audio = CLIP, headers: Record<string, string> = CONSENT) =>
  call(backend, "POST", "/functions/v1/tencent-asr", {
    token: me.access_token,
    headers,
    body: { audio: audio.toString("base64"), format: "wav", sampleRate: 16000, locale },
  });

describe("tencent-asr with a speech provider", () => {
  test("forwards the clip as a form with the operator's key and answers the transcript", async () => {
    provider.queue({ kind: "transcript", text: "明天下午三點開會" });
    const reply = await transcribe("zh-TW");
    assert.equal(reply.status, 200);
    assert.deepEqual(reply.body, { text: "明天下午三點開會" });
    const sent = provider.requests.at(-1)!;
    assert.equal(sent.path, "/v1/audio/transcriptions");
    assert.equal(sent.headers.authorization, `Bearer ${KEY}`);
    assert.equal(sent.body.model, "test-asr");
    assert.equal(sent.body.file.type, "audio/wav");
    assert.ok(Buffer.compare(sent.body.file.bytes, CLIP) === 0, "the clip arrives unchanged");
  });

  for (const [locale, language] of [
    ["en-US", "en"],
    ["zh-CN", "zh"],
    ["pt_BR", "pt"],
    ["ja", "ja"],
  ])
    test(`the clip's language ${locale} reaches the provider as ${language}`, async () => {
      provider.queue({ kind: "transcript", text: "words" });
      assert.equal((await transcribe(locale)).status, 200);
      assert.equal(provider.requests.at(-1)!.body.language, language);
    });

  const failures: [string, () => void, number][] = [
    [
      "a provider error",
      () => provider.queue({ kind: "error", status: 500, body: { error: KEY } }),
      502,
    ],
    ["a provider's rate limit", () => provider.queue({ kind: "error", status: 429 }), 429],
    [
      "a reply without a transcript",
      () => provider.queue({ kind: "completion", content: "x" }),
      502,
    ],
    ["a provider that never answers", () => provider.queue({ kind: "stall" }), 504],
  ];
  for (const [name, script, status] of failures)
    test(`${name} answers ${status} without the provider's details`, async () => {
      script();
      const reply = await transcribe("zh-TW");
      assert.equal(reply.status, status);
      assert.equal(typeof reply.body.error, "string");
      assert.doesNotMatch(JSON.stringify(reply.body), new RegExp(`${KEY}|scripted`));
    });

  test("a bad clip, a bad language tag or a missing consent never reach the provider", async () => {
    const before = provider.requests.length;
    assert.equal((await transcribe("zh-TW", Buffer.from("RIFF0000WAVEnonsense"))).status, 400);
    assert.equal((await transcribe("zh-TW", Buffer.alloc(3_145_729))).status, 400);
    for (const locale of ["", "x", "zh TW", "a".repeat(36), 42])
      assert.equal((await transcribe(locale)).status, 400, `locale ${locale}`);
    assert.equal((await transcribe("zh-TW", CLIP, {})).status, 403);
    assert.equal(provider.requests.length, before);
  });

  test("a provider that is gone answers 502", async () => {
    await provider.stop();
    const reply = await transcribe("zh-TW");
    assert.equal(reply.status, 502);
    assert.equal(reply.body.error, "asr_unreachable");
  });
});
