import { invoke } from "./native";
import { isDesktop } from "./platform";

// Where the browser preview keeps what the shell keeps in files and in the keychain.
export const PREVIEW_SNAPSHOT_KEY = "vellacor-desktop-v1";
export const PREVIEW_WORKSPACE_KEY = "vellacor-desktop-workspace-v2";
export const PREVIEW_AUTH_KEY = "vellacor-desktop-auth-preview-v2";

const MAX_WORKSPACE_BYTES = 67_108_864;

type JsonObject = Record<string, unknown>;

function isJsonObject(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isWorkspaceDocument(value: unknown): value is JsonObject {
  return isJsonObject(value) && value.version === 2;
}

// Parses stored text; text that does not parse rejects with the parser's own error.
function readStoredJson(storage: Storage, key: string): unknown {
  const text = storage.getItem(key);
  return text === null ? null : JSON.parse(text);
}

export async function readSnapshot(): Promise<unknown> {
  if (isDesktop) return invoke("read_snapshot");
  const value = readStoredJson(localStorage, PREVIEW_SNAPSHOT_KEY);
  if (value !== null && !isJsonObject(value)) {
    throw new Error("Stored data has no valid snapshot; the original data was preserved.");
  }
  return value;
}

export async function writeSnapshot(value: unknown): Promise<void> {
  if (isDesktop) return invoke("write_snapshot", { value });
  let text: string | undefined;
  try {
    text = JSON.stringify(value);
  } catch {
    text = undefined;
  }
  if (text === undefined) throw new Error("Snapshot must be JSON serializable.");
  localStorage.setItem(PREVIEW_SNAPSHOT_KEY, text);
}

function readPreviewWorkspace(): JsonObject | null {
  const value = readStoredJson(localStorage, PREVIEW_WORKSPACE_KEY);
  if (value !== null && !isWorkspaceDocument(value)) {
    throw new Error("Unsupported workspace format; the original data was preserved.");
  }
  return value;
}

export async function readWorkspace(): Promise<unknown> {
  if (isDesktop) return invoke("read_workspace");
  return readPreviewWorkspace();
}

export async function writeWorkspace(document: unknown): Promise<void> {
  if (!isWorkspaceDocument(document)) {
    throw new Error("Unsupported workspace format; stored data was preserved.");
  }
  if (isDesktop) return invoke("write_workspace", { value: document });
  // A damaged stored document is never replaced: the read's error stops the write.
  readPreviewWorkspace();
  const text = JSON.stringify(document);
  if (new TextEncoder().encode(text).length > MAX_WORKSPACE_BYTES) {
    throw new Error("Workspace is too large.");
  }
  localStorage.setItem(PREVIEW_WORKSPACE_KEY, text);
}

export async function readAuth(): Promise<string | null> {
  if (isDesktop) return invoke("read_auth");
  return sessionStorage.getItem(PREVIEW_AUTH_KEY);
}

export async function writeAuth(session: string | null): Promise<void> {
  if (isDesktop) return invoke("write_auth", { session });
  if (session === null) {
    sessionStorage.removeItem(PREVIEW_AUTH_KEY);
    return;
  }
  let value: unknown;
  try {
    value = JSON.parse(session);
  } catch {
    value = undefined;
  }
  if (!isJsonObject(value)) throw new Error("Invalid session storage.");
  sessionStorage.setItem(PREVIEW_AUTH_KEY, session);
}
