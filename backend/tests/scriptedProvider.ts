// A scripted stand-in for an OpenAI-compatible provider, for tests: it listens on a loopback
// port, answers POST /chat/completions and POST /audio/transcriptions from one queue of prepared
// replies (a completion, answered at once or after a pause, a transcript, an error status, or a
// stall that never answers), and records every request it received.
import {
  createServer,
  type IncomingHttpHeaders,
  type Server,
  type ServerResponse,
} from "node:http";

export type Scripted =
  | { kind: "completion"; content: string; finishReason?: string; delayMs?: number }
  | { kind: "transcript"; text: string }
  | { kind: "error"; status: number; body?: unknown }
  | { kind: "stall" };

export interface RecordedRequest {
  path: string;
  headers: Record<string, string | string[] | undefined>;
  body: any;
}

export interface ScriptedProvider {
  /** The base address to give the backend as VELLACOR_AI_BASE_URL or VELLACOR_ASR_BASE_URL. */
  baseUrl: string;
  requests: RecordedRequest[];
  /** Queues replies, answered in order; with the queue empty the answer is 500. */
  queue(...replies: Scripted[]): void;
  stop(): Promise<void>;
}

export const completion = (content: unknown, finishReason = "stop"): Scripted => ({
  kind: "completion",
  content: typeof content === "string" ? content : JSON.stringify(content),
  finishReason,
});

// A JSON body parsed; a multipart form as its fields, a file as {name, type, bytes}; else null.
async function readBody(bytes: Buffer, headers: IncomingHttpHeaders): Promise<unknown> {
  const type = headers["content-type"] ?? "";
  try {
    if (!type.startsWith("multipart/form-data")) return JSON.parse(bytes.toString("utf8"));
    const form = await new Response(new Uint8Array(bytes), {
      headers: { "Content-Type": type },
    }).formData();
    const fields: Record<string, unknown> = {};
    for (const [name, value] of form)
      fields[name] =
        typeof value === "string"
          ? value
          : { name: value.name, type: value.type, bytes: Buffer.from(await value.arrayBuffer()) };
    return fields;
  } catch {
    return null;
  }
}

export async function startScriptedProvider(): Promise<ScriptedProvider> {
  const replies: Scripted[] = [];
  const requests: RecordedRequest[] = [];
  const stalled: ServerResponse[] = [];
  const server: Server = createServer(async (request, response) => {
    const chunks: Buffer[] = [];
    for await (const chunk of request) chunks.push(chunk);
    const body = await readBody(Buffer.concat(chunks), request.headers);
    requests.push({ path: request.url ?? "", headers: request.headers, body });
    const reply = replies.shift() ?? { kind: "error", status: 500 };
    if (reply.kind === "stall") return void stalled.push(response);
    if (reply.kind === "completion" && reply.delayMs)
      await new Promise((resume) => setTimeout(resume, reply.delayMs));
    const [status, answer] =
      reply.kind === "error"
        ? [reply.status, reply.body ?? { error: { message: "scripted failure" } }]
        : reply.kind === "transcript"
          ? [200, { text: reply.text }]
          : [
              200,
              {
                id: `cmpl-${requests.length}`,
                object: "chat.completion",
                model: (body as { model?: string })?.model,
                choices: [
                  {
                    index: 0,
                    message: { role: "assistant", content: reply.content },
                    finish_reason: reply.finishReason ?? "stop",
                  },
                ],
                usage: { prompt_tokens: 1, completion_tokens: 1, total_tokens: 2 },
              },
            ];
    response.writeHead(status, { "Content-Type": "application/json" });
    response.end(JSON.stringify(answer));
  });
  await new Promise<void>((ready) => server.listen(0, "127.0.0.1", ready));
  const address = server.address();
  const port = typeof address === "object" && address ? address.port : 0;
  return {
    baseUrl: `http://127.0.0.1:${port}/v1`,
    requests,
    queue: (...more) => void replies.push(...more),
    async stop() {
      for (const response of stalled) response.destroy();
      server.closeAllConnections();
      await new Promise<void>((done) => server.close(() => done()));
    },
  };
}
