// The AI relays against a scripted provider, and the transcription with the offline recognizer:
// what is forwarded, what comes back, and the refusals (no consent, signed out, no provider,
// provider failures and a provider that never answers).
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { call, signUp, startBackend, type Backend, type Session } from "./harness.js";
import { completion, startScriptedProvider, type ScriptedProvider } from "./scriptedProvider.js";
import { spokenClip } from "./spokenClip.js";

const KEY = "sk-test-secret-4711";
const CONSENT = { "X-Vellacor-AI-Consent": "1" };

let provider: ScriptedProvider;
let backend: Backend;
let me: Session;

before(async () => {
  provider = await startScriptedProvider();
  backend = await startBackend({
    args: ["--ai-timeout-ms", "3000"],
    env: {
      VELLACOR_AI_BASE_URL: provider.baseUrl,
      VELLACOR_AI_API_KEY: KEY,
      VELLACOR_AI_MODEL: "test-model",
    },
  });
  me = await signUp(backend, "ai");
});
after(async () => {
  await backend.stop();
  await provider.stop();
});

const chat = (
  body: unknown,
  headers: Record<string, string> = CONSENT,
  token: string | null = me.access_token,
) => call(backend, "POST", "/functions/v1/deepseek-proxy", { token, body, headers });
const CHAT = {
  messages: [
    { role: "system", content: "Answer in JSON." },
    { role: "user", content: "Plan my day" },
  ],
  temperature: 0.75,
  maxTokens: 900,
  responseFormat: "json_object",
  dorvoReply: true,
  dorvoModel: "flash",
};

describe("deepseek-proxy", () => {
  test("forwards the chat as a chat completion with the operator's key and answers the choices", async () => {
    provider.queue(completion({ reply: "Hi", actions: [] }));
    const reply = await chat(CHAT);
    assert.equal(reply.status, 200);
    assert.deepEqual(reply.body, {
      choices: [
        {
          index: 0,
          message: { role: "assistant", content: '{"reply":"Hi","actions":[]}' },
          finish_reason: "stop",
        },
      ],
    });
    const sent = provider.requests.at(-1)!;
    assert.equal(sent.path, "/v1/chat/completions");
    assert.equal(sent.headers.authorization, `Bearer ${KEY}`);
    assert.deepEqual(sent.body, {
      model: "test-model",
      messages: CHAT.messages,
      temperature: 0.75,
      max_tokens: 900,
      response_format: { type: "json_object" },
    });
  });

  test("the weekly portrait's own request form is forwarded too", async () => {
    provider.queue(completion("A calm week."));
    const reply = await chat({
      model: "deepseek-chat",
      messages: [{ role: "user", content: "Summarise my week" }],
      temperature: 0.7,
      max_tokens: 700,
    });
    assert.equal(reply.body.choices[0].message.content, "A calm week.");
    const sent = provider.requests.at(-1)!.body;
    assert.deepEqual([sent.model, sent.temperature, sent.max_tokens], ["test-model", 0.7, 700]);
    assert.equal(sent.response_format, undefined);
  });

  test("a cut-off reply keeps its finish reason", async () => {
    provider.queue(completion('{"reply":', "length"));
    assert.equal((await chat(CHAT)).body.choices[0].finish_reason, "length");
  });

  const failures: [string, () => void, number][] = [
    [
      "a provider error",
      () => provider.queue({ kind: "error", status: 500, body: { error: KEY } }),
      502,
    ],
    ["a provider's rate limit", () => provider.queue({ kind: "error", status: 429 }), 429],
    ["a provider that never answers", () => provider.queue({ kind: "stall" }), 504],
  ];
  for (const [name, script, status] of failures)
    test(`${name} answers ${status} without the key`, async () => {
      script();
      const reply = await chat(CHAT);
      assert.equal(reply.status, status);
      assert.equal(typeof reply.body.error, "string");
      assert.doesNotMatch(JSON.stringify(reply.body), new RegExp(KEY));
    });

  test("without consent, signed out, or with an ended session nothing reaches the provider", async () => {
    const before = provider.requests.length;
    assert.equal((await chat(CHAT, {})).status, 403);
    assert.equal((await chat(CHAT, CONSENT, null)).status, 401);
    assert.equal((await chat(CHAT, CONSENT, backend.anonKey)).status, 401);
    const ended = await signUp(backend, "ended");
    await call(backend, "POST", "/auth/v1/logout", { token: ended.access_token });
    assert.equal((await chat(CHAT, CONSENT, ended.access_token)).status, 401);
    assert.equal((await chat({ messages: [{ role: "tool", content: "x" }] })).status, 400);
    assert.equal(provider.requests.length, before);
  });
});

describe("gemini-proxy", () => {
  const photo = Buffer.from("not really a jpeg").toString("base64");

  test("sends the photo as a data address in the user message, after the chat history", async () => {
    provider.queue(
      completion({
        tasks: [],
        fullText: "",
        layout: "",
        photoChat: { reply: "A cat", evidence: "cat", needsAssistant: false },
      }),
    );
    const reply = await call(backend, "POST", "/functions/v1/gemini-proxy", {
      token: me.access_token,
      headers: CONSENT,
      body: {
        mimeType: "image/jpeg",
        imageBase64: photo,
        messages: [
          { role: "system", content: "Read the photo." },
          { role: "user", content: "Extract every task." },
        ],
        temperature: 0.2,
        maxTokens: 6000,
        responseFormat: "json_object",
        taskExtraction: "dorvo-photo",
        photoCaption: "What is this?",
        photoHistory: [{ role: "user", content: "Earlier" }],
      },
    });
    assert.equal(reply.status, 200);
    assert.equal(JSON.parse(reply.body.choices[0].message.content).photoChat.reply, "A cat");
    const messages = provider.requests.at(-1)!.body.messages;
    assert.deepEqual(
      messages.map((m: { role: string }) => m.role),
      ["system", "user", "user"],
    );
    assert.equal(messages[1].content, "Earlier");
    assert.deepEqual(messages[2].content, [
      { type: "text", text: "Extract every task.\n\nCaption: What is this?" },
      { type: "image_url", image_url: { url: `data:image/jpeg;base64,${photo}` } },
    ]);
  });

  test("a GIF is refused before the provider is asked", async () => {
    const before = provider.requests.length;
    const reply = await call(backend, "POST", "/functions/v1/gemini-proxy", {
      token: me.access_token,
      headers: CONSENT,
      body: {
        mimeType: "image/gif",
        imageBase64: photo,
        messages: [{ role: "user", content: "x" }],
      },
    });
    assert.equal(reply.status, 400);
    assert.equal(provider.requests.length, before);
  });
});

describe("without a provider", () => {
  test("the AI functions answer 503", async () => {
    const bare = await startBackend({ env: { VELLACOR_AI_BASE_URL: "", VELLACOR_AI_MODEL: "" } });
    try {
      const user = await signUp(bare, "bare");
      const reply = await call(bare, "POST", "/functions/v1/deepseek-proxy", {
        token: user.access_token,
        headers: CONSENT,
        body: CHAT,
      });
      assert.equal(reply.status, 503);
      assert.equal(reply.body.error, "ai_not_configured");
    } finally {
      await bare.stop();
    }
  });
});

describe("tencent-asr", () => {
  let clip: Buffer;
  before(() => {
    clip = spokenClip("the meeting is at three o'clock tomorrow");
  });

  const transcribe = (audio: Buffer, locale: string) =>
    call(backend, "POST", "/functions/v1/tencent-asr", {
      token: me.access_token,
      headers: CONSENT,
      body: { audio: audio.toString("base64"), format: "wav", sampleRate: 16000, locale },
    });

  test("an English clip is transcribed on this computer", async () => {
    const reply = await transcribe(clip, "en-US");
    assert.equal(reply.status, 200);
    assert.match(reply.body.text, /three/);
    assert.match(reply.body.text, /tomorrow/);
  });

  test("another language is refused as unsupported, a clip that is not 16 kHz WAV as invalid", async () => {
    const language = await transcribe(clip, "zh-TW");
    assert.equal(language.status, 422);
    assert.equal(language.body.error, "language");
    assert.equal((await transcribe(Buffer.from("RIFF0000WAVEnonsense"), "en-US")).status, 400);
  });
});
