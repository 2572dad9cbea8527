// Opening an update's download page: the workspace is saved first, and a failure of either
// step shows one line.
import { openExternal } from "../shell/bridge";
import { chineseTextTag } from "../shell/localisation";
import type { WorkspaceStore } from "../tasks/store/workspaceStore";

export function openUpdateDownload(
  store: WorkspaceStore,
  url: string,
  locale: string,
  setStatus: (text: string) => void,
): void {
  const zh = chineseTextTag(locale);
  void store
    .flush()
    .then(() => openExternal(url))
    .catch(() =>
      setStatus(locale.startsWith("zh") ? zh`無法開啟連結。` : "Could not open the link."),
    );
}
