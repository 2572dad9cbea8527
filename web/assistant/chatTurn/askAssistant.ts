// One message of the user in the assistant's chat, answered by the chat model.
import type { ChatMessage } from "../chat";
import type { AiHost } from "../../cloud/cloudClientTypes";
import { DesktopCloudError } from "../../cloud/cloudError";
import type { ChatTurnResult } from "./chatTurnResult";

export type { ChatTurnResult } from "./chatTurnResult";

export async function askAssistant(
  _cloud: AiHost,
  _text: string,
  _history: ChatMessage[],
  _locale: string,
  _signal?: AbortSignal,
  _evidence?: string,
): Promise<ChatTurnResult> {
  throw new DesktopCloudError("server");
}
