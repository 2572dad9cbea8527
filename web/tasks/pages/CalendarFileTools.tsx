// The calendar page's file tools beside its heading: import an iCalendar file (through the
// frame's import preview) and export the account's tasks as one.
import { useFrame } from "../../frameContext/frameActions";
import { useTaskActions } from "../../frameContext/taskActions";
import { PressButton } from "../../shell/components/PressButton";
import { chineseTextTag } from "../../shell/localisation";
import type { Account } from "../workspaceTypes";

export function CalendarFileTools({ account, locale }: { account: Account; locale: string }) {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  const { guardedAction } = useFrame();
  const { importFile } = useTaskActions();
  // The exporters are a chunk of their own, fetched on the first export.
  const exportCalendar = () =>
    void guardedAction(async () => {
      const { downloadTaskFile } = await import("../files/taskFileDownloads");
      downloadTaskFile(account, "ics");
    });
  return (
    <>
      <label className="file-button">
        {isZh ? zh`匯入日曆` : "Import calendar"}
        <input
          type="file"
          accept=".ics"
          onChange={(event) => {
            const file = event.target.files?.[0];
            event.target.value = "";
            void importFile(file);
          }}
        />
      </label>
      <PressButton onClick={exportCalendar}>{isZh ? zh`匯出日曆` : "Export calendar"}</PressButton>
    </>
  );
}
