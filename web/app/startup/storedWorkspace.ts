// The pair through which page start-up reads the stored workspace and the store writes it.
// Inside the desktop shell they are the native workspace commands; in a plain browser the
// document is JSON text in local storage. Neither checks the document itself.
import { isDesktop } from "../../shell/bridge/platform";
import { invoke } from "../../shell/bridge/native";
import { PREVIEW_WORKSPACE_KEY } from "../../shell/bridge/storedDocuments";

export async function readWorkspace(): Promise<unknown> {
  if (isDesktop) return invoke("read_workspace");
  const text = localStorage.getItem(PREVIEW_WORKSPACE_KEY);
  return text === null ? null : JSON.parse(text);
}

export async function writeWorkspace(document: unknown): Promise<void> {
  if (isDesktop) return invoke("write_workspace", { value: document });
  localStorage.setItem(PREVIEW_WORKSPACE_KEY, JSON.stringify(document));
}
