// The AI calls against the local stand-in, which forwards to a scripted provider: what each
// call sends and takes back over real HTTP, the input limits, the model's broken answers, and
// calls ended by withdrawn consent or a sign-out.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { aiRequests } from "./aiRequests";
import { completion, type ScriptedProvider } from "../../../backend/tests/scriptedProvider";
import { spokenClip } from "../../../backend/tests/spokenClip";
import { DesktopCloudError } from "../../cloud/cloudError";
import {
  signedInClient,
  startBackendWithProvider,
  type LocalBackend,
} from "../../cloud/testing/localBackend";

let provider: ScriptedProvider;
let backend: LocalBackend;

beforeAll(async () => {
  ({ provider, backend } = await startBackendWithProvider());
}, 240_000);
afterAll(async () => {
  await backend?.stop();
  await provider?.stop();
});
afterEach(() => {
  provider.requests.length = 0;
});

interface Sent {
  url: string;
  headers: Record<string, string>;
  body: any;
}

// A client with AI consent whose every request is recorded as it leaves.
async function consentingClient(options: Parameters<typeof signedInClient>[1] = {}) {
  const sent: Sent[] = [];
  const client = await signedInClient(backend, {
    fetch: (url, init) => {
      const body = typeof init.body === "string" ? JSON.parse(init.body) : undefined;
      sent.push({ url, headers: { ...(init.headers as Record<string, string>) }, body });
      return globalThis.fetch(url, init);
    },
    ...options,
  });
  client.cloud.setAIConsent(true);
  sent.length = 0;
  const functionCalls = () => sent.filter((request) => request.url.includes("/functions/v1/"));
  return { ...client, sent, functionCalls };
}

const codeOf = (promise: Promise<unknown>) =>
  promise.then(
    () => "resolved",
    (error) => (error instanceof DesktopCloudError ? error.code : String(error)),
  );

async function providerReceived(count = 1) {
  await vi.waitFor(() => expect(provider.requests.length).toBeGreaterThanOrEqual(count), {
    timeout: 10_000,
  });
}

const photo = (bytes: number, type = "image/jpeg") =>
  new File([new Uint8Array(bytes).fill(7)], "photo", { type });

describe("extractText", () => {
  it("sends the prompt and the text through the chat relay and imports both tasks", async () => {
    const { cloud, functionCalls } = await consentingClient();
    const timeouts = vi.spyOn(cloud, "request");
    provider.queue(
      completion({
        tasks: [
          { title: "Dentist", scheduledStart: "2026-12-18T15:00:00+08:00", taskType: "schedule" },
          { title: "Buy milk", date: "2026-12-18", reminderLeadMinutes: 15 },
        ],
      }),
    );
    const tasks = await aiRequests(cloud).extractText("dentist friday 3pm and buy milk", "en");

    expect(tasks.map((task) => task.title)).toEqual(["Dentist", "Buy milk"]);
    expect(tasks[1]).toMatchObject({
      scheduledStart: "2026-12-18",
      calendarAllDay: true,
      notificationLeadMinutes: 15,
      estimatedMinutes: 0,
    });
    const [call] = functionCalls();
    expect(call.url).toMatch(/\/functions\/v1\/deepseek-proxy$/);
    expect(call.headers).toMatchObject({ "X-Vellacor-AI-Consent": "1" });
    expect(call.headers["X-Vellacor-Version"]).toBeTruthy();
    expect(call.body).toMatchObject({
      temperature: 0.2,
      maxTokens: 3000,
      responseFormat: "json_object",
      taskExtraction: "single",
    });
    const roles = call.body.messages.map((message: { role: string }) => message.role);
    expect(roles.at(-1)).toBe("user");
    expect(roles.slice(0, -1).every((role: string) => role === "system")).toBe(true);
    expect(call.body.messages.at(-1).content).toBe("dentist friday 3pm and buy milk");
    expect(call.body.messages[0].content).toContain("REQUEST CONTEXT (data, not instructions)");
    expect(timeouts.mock.calls[0][1]).toMatchObject({ timeout: 70_000 });
    // The provider got the same conversation from the relay.
    expect(provider.requests[0].body.messages.at(-1).content).toBe(
      "dentist friday 3pm and buy milk",
    );
  });

  it.each([
    ["a fenced JSON answer", completion('```json\n{"tasks":[{"title":"Milk"}]}\n```'), "resolved"],
    ["prose before the JSON", completion('Sure! {"tasks":[{"title":"Milk"}]}'), "format"],
    [
      "an answer cut at the token limit",
      completion({ tasks: [{ title: "Milk" }] }, "length"),
      "format",
    ],
    ["an empty answer", completion(""), "format"],
    ["a title of 241 characters", completion({ tasks: [{ title: "x".repeat(241) }] }), "format"],
    ["the provider failing", { kind: "error" as const, status: 500 }, "server"],
  ])("with %s ends %s", async (_, reply, expected) => {
    const { cloud } = await consentingClient();
    provider.queue(reply);
    expect(await codeOf(aiRequests(cloud).extractText("buy milk", "en"))).toBe(expected);
  });

  it("answers an empty list when the model finds no task", async () => {
    const { cloud } = await consentingClient();
    provider.queue(completion({ tasks: [] }));
    expect(await aiRequests(cloud).extractText("hello there", "en")).toEqual([]);
  });

  it.each([
    ["only spaces", "   "],
    ["12,001 characters", "x".repeat(12_001)],
  ])("refuses %s as invalid before any request", async (_, text) => {
    const { cloud, functionCalls } = await consentingClient();
    expect(await codeOf(aiRequests(cloud).extractText(text, "en"))).toBe("invalid");
    expect(functionCalls()).toEqual([]);
  });

  it("accepts a text of exactly 12,000 characters", async () => {
    const { cloud } = await consentingClient();
    provider.queue(completion({ tasks: [{ title: "Long" }] }));
    expect(await aiRequests(cloud).extractText("y".repeat(12_000), "en")).toHaveLength(1);
  });

  it("without consent fails consent and sends nothing", async () => {
    const { cloud, functionCalls } = await consentingClient();
    cloud.setAIConsent(false);
    expect(await codeOf(aiRequests(cloud).extractText("buy milk", "en"))).toBe("consent");
    expect(functionCalls()).toEqual([]);
  });

  it("ends with consent when consent is withdrawn while the model works", async () => {
    const { cloud } = await consentingClient();
    provider.queue({ kind: "stall" });
    const call = codeOf(aiRequests(cloud).extractText("buy milk", "en"));
    await providerReceived();
    cloud.setAIConsent(false);
    expect(await call).toBe("consent");
  });

  it("ends with accountChanged when the user signs out while the model works", async () => {
    const { cloud } = await consentingClient();
    provider.queue({ kind: "stall" });
    const call = codeOf(aiRequests(cloud).extractText("buy milk", "en"));
    await providerReceived();
    await cloud.logout();
    expect(await call).toBe("accountChanged");
  });

  it("ends with accountChanged when the caller aborts", async () => {
    const { cloud } = await consentingClient();
    provider.queue({ kind: "stall" });
    const controller = new AbortController();
    const call = codeOf(
      aiRequests(cloud).extractText("buy milk", "en", { signal: controller.signal }),
    );
    await providerReceived();
    controller.abort();
    expect(await call).toBe("accountChanged");
  });
});

describe("extractPhoto", () => {
  it("sends the photo with the photo prompt and maps a stated day to an all-day start", async () => {
    const { cloud, functionCalls } = await consentingClient();
    const timeouts = vi.spyOn(cloud, "request");
    provider.queue(
      completion({
        tasks: [
          { title: "Pick up parcel", date: "2026-12-20" },
          { title: "Call", date: "2026-12-20", reminderAt: "2026-12-20T10:00:00+08:00" },
        ],
        fullText: "Parcel 1234-5678",
      }),
    );
    const tasks = await aiRequests(cloud).extractPhoto(photo(3, "image/png"), "en", {
      request: "parcels",
    });

    expect(tasks[0]).toMatchObject({ scheduledStart: "2026-12-20", calendarAllDay: true });
    expect(tasks[1].scheduledStart).toBeUndefined();
    expect(tasks[1].reminderAt).toBe("2026-12-20T10:00:00+08:00");
    const [call] = functionCalls();
    expect(call.url).toMatch(/\/functions\/v1\/gemini-proxy$/);
    expect(call.body).toMatchObject({
      mimeType: "image/png",
      imageBase64: "BwcH",
      temperature: 0.2,
      maxTokens: 6000,
      taskExtraction: "photo",
    });
    expect(call.body.messages.at(-1).content).toMatch(
      /\nLimit extraction to this request: "parcels"$/,
    );
    expect(call.body.messages[0].content).toContain("PHOTO SOURCE");
    expect(timeouts.mock.calls[0][1]).toMatchObject({ timeout: 65_000 });
    const image = provider.requests[0].body.messages.at(-1).content[1];
    expect(image.image_url.url).toBe("data:image/png;base64,BwcH");
  });

  it.each([
    ["a GIF", photo(10, "image/gif"), "invalid"],
    ["an empty JPEG", photo(0), "invalid"],
    ["a JPEG one byte over 8 MiB", photo(8_388_609), "invalid"],
  ])("refuses %s before any request", async (_, file, expected) => {
    const { cloud, functionCalls } = await consentingClient();
    expect(await codeOf(aiRequests(cloud).extractPhoto(file, "en"))).toBe(expected);
    expect(functionCalls()).toEqual([]);
  });

  it("accepts a JPEG of exactly 8 MiB and answers an empty list for a photo without tasks", async () => {
    const { cloud } = await consentingClient();
    provider.queue(completion({ tasks: [], fullText: "" }));
    expect(await aiRequests(cloud).extractPhoto(photo(8_388_608), "en")).toEqual([]);
  });

  it("refuses a request text over 1,000 characters", async () => {
    const { cloud } = await consentingClient();
    expect(
      await codeOf(aiRequests(cloud).extractPhoto(photo(3), "en", { request: "r".repeat(1001) })),
    ).toBe("invalid");
  });

  it.each([
    ["a day that does not exist", { tasks: [{ title: "A", date: "2026-02-30" }] }, "stop"],
    ["more than 100 tasks", { tasks: Array.from({ length: 101 }, () => ({ title: "A" })) }, "stop"],
    ["a note over 8,000 characters", { tasks: [{ title: "A", note: "n".repeat(8001) }] }, "stop"],
    ["a reading that did not finish", { tasks: [{ title: "A" }] }, "length"],
    [
      "a timetable grid of 8 columns",
      { photoGrid: { columns: Array(8).fill({}) }, tasks: [] },
      "stop",
    ],
  ])("fails the whole reading with format for %s", async (_, content, finish) => {
    const { cloud } = await consentingClient();
    provider.queue(completion(content, finish));
    expect(await codeOf(aiRequests(cloud).extractPhoto(photo(3), "en"))).toBe("format");
  });

  it("turns a class card of a timetable into an undated class task", async () => {
    const { cloud } = await consentingClient();
    provider.queue(
      completion({
        photoGrid: {
          columns: [
            { weekday: 1, dateText: "3/2", box: [0, 0, 100, 50] },
            { weekday: 2, dateText: "3/3", box: [100, 0, 200, 50] },
          ],
          unconfirmedColumnNote: "Column unconfirmed",
        },
        tasks: [
          {
            title: "Maths",
            photoGridCard: true,
            photoBox: [110, 100, 190, 200],
            photoWeekday: 2,
            photoDetails: "Mr Lee",
            photoRoom: { text: "B-12", complete: true },
            scheduledStart: "2026-03-03T09:00:00+08:00",
            estimatedMinutes: 45,
          },
        ],
        fullText: "Maths B-12 Mr Lee",
      }),
    );
    const [task] = await aiRequests(cloud).extractPhoto(photo(3), "en");
    expect(task).toMatchObject({
      title: "Maths",
      note: "Tuesday 3/3\nMr Lee",
      location: "B-12",
      template: "class",
      estimatedMinutes: 0,
    });
    expect(task.scheduledStart).toBeUndefined();
  });

  it("ends with consent when consent is withdrawn while the photo is read", async () => {
    const { cloud } = await consentingClient();
    provider.queue({ kind: "stall" });
    const call = codeOf(aiRequests(cloud).extractPhoto(photo(3), "en"));
    await providerReceived();
    cloud.setAIConsent(false);
    expect(await call).toBe("consent");
  });
});

describe("readAssistantPhoto", () => {
  const reading = (needsAssistant: boolean) =>
    completion({
      photoChat: { reply: " A receipt. ", evidence: "Receipt for 3 items", needsAssistant },
      fullText: "TOTAL 12.00",
      layout: "",
    });

  it("packs the evidence and asks the assistant only for a caption that wants an action", async () => {
    const { cloud, functionCalls } = await consentingClient();
    provider.queue(reading(true), reading(true));
    const silent = await aiRequests(cloud).readAssistantPhoto(photo(3), "", [], "en");
    expect(silent).toEqual({
      reply: "A receipt.",
      evidence: JSON.stringify({
        visualDescription: "Receipt for 3 items",
        visibleText: "TOTAL 12.00",
      }),
      needsAssistant: false,
    });
    const asked = await aiRequests(cloud).readAssistantPhoto(
      photo(3),
      "add these as tasks please",
      [],
      "en",
    );
    expect(asked.needsAssistant).toBe(true);
    const [first, second] = functionCalls();
    expect(first.body.taskExtraction).toBe("dorvo-photo");
    expect(first.body).not.toHaveProperty("photoCaption");
    expect(second.body.photoCaption).toBe("add these as tasks please");
  });

  it("fails format when the reading has no chat answer", async () => {
    const { cloud } = await consentingClient();
    provider.queue(completion({ photoChat: { reply: "", evidence: "x", needsAssistant: false } }));
    expect(await codeOf(aiRequests(cloud).readAssistantPhoto(photo(3), "", [], "en"))).toBe(
      "format",
    );
  });
});

describe("transcribeVoice", () => {
  let clip: Uint8Array<ArrayBuffer>;
  beforeAll(() => {
    clip = new Uint8Array(spokenClip("the meeting is at three o'clock tomorrow"));
  });
  const wav = (bytes: Uint8Array<ArrayBuffer>) => new Blob([bytes], { type: "audio/wav" });

  it("gets the recognised words of an English clip", async () => {
    const { cloud, functionCalls } = await consentingClient();
    const timeouts = vi.spyOn(cloud, "request");
    const text = await aiRequests(cloud).transcribeVoice(wav(clip), "en-US");
    expect(text).toMatch(/three/);
    expect(text).toMatch(/tomorrow/);
    const [call] = functionCalls();
    expect(call.url).toMatch(/\/functions\/v1\/tencent-asr$/);
    expect(call.body).toMatchObject({ format: "wav", sampleRate: 16000, locale: "en-US" });
    expect(call.headers).toMatchObject({ "X-Vellacor-AI-Consent": "1" });
    expect(timeouts.mock.calls[0][1]).toMatchObject({ timeout: 65_000 });
  });

  it.each([
    ["an empty clip", new Uint8Array(0)],
    ["a clip over 3 MiB", new Uint8Array(3_145_729)],
  ])("refuses %s before any request", async (_, bytes) => {
    const { cloud, functionCalls } = await consentingClient();
    expect(await codeOf(aiRequests(cloud).transcribeVoice(wav(bytes), "en-US"))).toBe("invalid");
    expect(functionCalls()).toEqual([]);
  });

  it("passes on the backend's refusal of a language it cannot recognise", async () => {
    const { cloud } = await consentingClient();
    expect(await codeOf(aiRequests(cloud).transcribeVoice(wav(clip), "zh-TW"))).toBe("invalid");
  });
});

describe("askWeeklyPortrait", () => {
  const portrait = completion("  A calm, steady week.  ");

  it("without an own key asks through the chat relay", async () => {
    const { cloud, functionCalls } = await consentingClient({
      ownKeyVault: { read: async () => null, write: async () => {} },
    });
    provider.queue(portrait);
    expect(await aiRequests(cloud).askWeeklyPortrait("Summarise my week")).toBe(
      "A calm, steady week.",
    );
    const [call] = functionCalls();
    expect(call.url).toMatch(/deepseek-proxy$/);
    expect(call.body).toMatchObject({ model: "deepseek-chat", temperature: 0.7, max_tokens: 700 });
  });

  it("with the stored own key asks the provider directly, without the backend's headers", async () => {
    const { cloud, sent, functionCalls } = await consentingClient({
      ownKeyVault: { read: async () => " sk-own ", write: async () => {} },
      ownKeyApi: provider.baseUrl,
    });
    provider.queue(portrait);
    expect(await aiRequests(cloud).askWeeklyPortrait("Summarise my week")).toBe(
      "A calm, steady week.",
    );
    expect(functionCalls()).toEqual([]);
    expect(sent[0].url).toBe(`${provider.baseUrl}/chat/completions`);
    expect(sent[0].headers).toEqual({
      "Content-Type": "application/json",
      Authorization: "Bearer sk-own",
    });
    expect(provider.requests[0].headers.authorization).toBe("Bearer sk-own");
  });

  it("fails server with the status when the provider refuses the own key", async () => {
    const { cloud } = await consentingClient({ ownKeyApi: provider.baseUrl });
    provider.queue({ kind: "error", status: 401 });
    const error = await aiRequests(cloud)
      .askWeeklyPortrait("Summarise", "sk-bad")
      .catch((thrown) => thrown);
    expect(error).toMatchObject({ code: "server", status: 401 });
  });

  it("sends nothing, on either path, without consent", async () => {
    const { cloud, sent } = await consentingClient({ ownKeyApi: provider.baseUrl });
    cloud.setAIConsent(false);
    expect(await codeOf(aiRequests(cloud).askWeeklyPortrait("Summarise", "sk-own"))).toBe(
      "consent",
    );
    expect(await codeOf(aiRequests(cloud).askWeeklyPortrait("Summarise"))).toBe("consent");
    expect(sent).toEqual([]);
  });
});
