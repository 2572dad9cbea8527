// Exporting the tasks, importing a file, and clearing this account's data on this computer.
import { useRef, useState } from "react";
import { purgeLocalAttachmentOwner } from "../attachments/localAttachmentStore";
import { PressButton } from "../shell/components/PressButton";
import { useFrame } from "../frameContext/frameActions";
import { useFrameServices } from "../frameContext/frameServices";
import { useTaskActions } from "../frameContext/taskActions";
import { chineseTextTag, translate } from "../shell/localisation";
import { downloadTaskFile } from "../tasks/files/taskFileDownloads";
import type { Account } from "../tasks/workspaceTypes";
import { clearLocalData } from "./clearLocalData";
import { SettingsSection } from "./SettingRows";

export function DataSection({
  locale,
  account,
  setStatus,
  confirm = (question) => window.confirm(question),
}: {
  locale: string;
  account: Account;
  setStatus(text: string): void;
  confirm?(question: string): boolean;
}) {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  const frame = useFrame();
  const { store } = useFrameServices();
  const { importFile, dropUndo } = useTaskActions();
  const [clearing, setClearing] = useState(false);
  const busy = useRef(false);

  const exportAs = (format: "json" | "csv") =>
    void frame.guardedAction(() => downloadTaskFile(account, format));

  const clear = async () => {
    if (busy.current) return;
    busy.current = true;
    try {
      const question = isZh
        ? zh`清除目前帳號的電腦資料與照片／錄音原檔？雲端資料會保留，訪客資料無法還原。`
        : "Clear this account’s local data and original photos/audio? Cloud data stays. Guest data cannot be recovered.";
      if (!confirm(question)) return;
      setClearing(true);
      const owner = store.getSnapshot().data.owner;
      const cleared = await clearLocalData(store, owner, purgeLocalAttachmentOwner);
      if (cleared) dropUndo();
      setStatus(
        cleared
          ? isZh
            ? zh`本機資料已清除。`
            : "Local data cleared."
          : isZh
            ? zh`本機資料未能完整清除，請重試。`
            : "Local data could not be completely cleared. Please retry.",
      );
    } finally {
      busy.current = false;
      setClearing(false);
    }
  };

  return (
    <SettingsSection
      name="data"
      title={translate(
        locale,
        "settings.sectionDataPrivacy",
        isZh ? zh`資料與隱私` : "Data and privacy",
      )}
    >
      <div className="settings-actions">
        <PressButton onClick={() => exportAs("json")}>JSON</PressButton>
        <PressButton onClick={() => exportAs("csv")}>CSV</PressButton>
        <label className="file-button">
          {isZh ? zh`匯入任務／日曆` : "Import tasks/calendar"}
          <input
            type="file"
            accept=".json,.csv,.ics"
            onChange={(event) => {
              const file = event.target.files?.[0];
              event.target.value = "";
              void importFile(file);
            }}
          />
        </label>
        <PressButton className="button-danger" disabled={clearing} onClick={() => void clear()}>
          {clearing
            ? isZh
              ? zh`清除中…`
              : "Clearing…"
            : isZh
              ? zh`清除本機資料`
              : "Clear local data"}
        </PressButton>
      </div>
    </SettingsSection>
  );
}
