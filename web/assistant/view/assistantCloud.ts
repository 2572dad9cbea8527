// What the assistant page uses of the cloud client.
import type { AssistantPhotoReading } from "../requests/aiCalls";
import type { DesktopCloudState } from "../../cloud/cloudClientTypes";
import type { Task } from "../../tasks/taskTypes";
import type { ChatMessage } from "../../tasks/chatTypes";
import type { ChatTurnResult } from "../chatTurn/chatTurnResult";

export interface AssistantCloud {
  getSnapshot(): DesktopCloudState;
  subscribe(listener: () => void): () => void;
  askAssistant(
    text: string,
    history: ChatMessage[],
    locale: string,
    signal?: AbortSignal,
    evidence?: string,
  ): Promise<ChatTurnResult>;
  readAssistantPhoto(
    image: Blob,
    caption: string,
    history: ChatMessage[],
    locale: string,
    signal?: AbortSignal,
  ): Promise<AssistantPhotoReading>;
  extractText(text: string, locale: string, options?: { signal?: AbortSignal }): Promise<Task[]>;
  extractPhoto(
    image: Blob,
    locale: string,
    options?: { signal?: AbortSignal; request?: string },
  ): Promise<Task[]>;
  transcribeVoice(
    recording: Blob,
    locale: string,
    options?: { signal?: AbortSignal },
  ): Promise<string>;
  syncAssistantV3(): Promise<unknown>;
}
