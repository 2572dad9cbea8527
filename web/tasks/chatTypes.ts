// The assistant's conversations as the workspace document stores them.

export interface ChatMessage {
  id: string;
  role: "user" | "assistant";
  content: string;
  createdAt: string;
  [member: string]: unknown;
}

export interface Chat {
  id: string;
  title: string;
  messages: ChatMessage[];
  updatedAt: string;
  [member: string]: unknown;
}

/** Backup-journal keys of conversations begin with this prefix, followed by the chat id. */
export const CHAT_BACKUP_KEY_PREFIX = "dorvo\u0000";
