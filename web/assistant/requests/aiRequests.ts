// The assistant's requests bound to the cloud client, for the pages that send the user's words,
// photos or voice to a model: task extraction, the chat turn and its photo reading,
// transcription, the weekly portrait and the own key's balance probe. The calls are chunks
// fetched on first use.
import type { ChatMessage } from "../../tasks/chatTypes";
import type { ChatTurnHost } from "../chatTurn/askAssistant";
import type { ChatTurnResult } from "../chatTurn/chatTurnResult";
import type { AiCallOptions, PhotoCallOptions } from "./aiCalls";

const aiCalls = () => import("./aiCalls");
const chatTurn = () => import("../chatTurn/askAssistant");

export function aiRequests(cloud: ChatTurnHost) {
  return {
    extractText: async (text: string, locale: string, options?: AiCallOptions) =>
      (await aiCalls()).extractText(cloud, text, locale, options),
    extractPhoto: async (image: Blob, locale: string, options?: PhotoCallOptions) =>
      (await aiCalls()).extractPhoto(cloud, image, locale, options),
    readAssistantPhoto: async (
      image: Blob,
      caption: string,
      history: ChatMessage[],
      locale: string,
      signal?: AbortSignal,
    ) => (await aiCalls()).readAssistantPhoto(cloud, image, caption, history, locale, signal),
    /** One message of the assistant's chat; `evidence` is a photo reading's packed evidence. */
    askAssistant: async (
      text: string,
      history: ChatMessage[],
      locale: string,
      signal?: AbortSignal,
      evidence?: string,
    ): Promise<ChatTurnResult> =>
      (await chatTurn()).askAssistant(cloud, text, history, locale, signal, evidence),
    transcribeVoice: async (recording: Blob, locale: string, options?: AiCallOptions) =>
      (await aiCalls()).transcribeVoice(cloud, recording, locale, options),
    /** The assistant service's short weekly portrait for the request text. */
    askWeeklyPortrait: async (request: string, ownKey?: string | null) =>
      (await aiCalls()).askWeeklyPortrait(cloud, request, ownKey),
    probeDeepSeekBalance: async (key: string) => (await aiCalls()).probeDeepSeekBalance(cloud, key),
  };
}

export type AiRequests = ReturnType<typeof aiRequests>;
