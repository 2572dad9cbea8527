// Which task changes the assistant may make.
import { useFrame } from "../frameContext/frameActions";
import { useFrameServices } from "../frameContext/frameServices";
import { chineseTextTag } from "../shell/localisation";
import type { AssistantPermissions, WorkspaceSettings } from "../tasks/workspaceTypes";
import { SettingsSection, SwitchRow } from "./SettingRows";
import { useSettingsUpdate } from "./useSettingsUpdate";

type PermissionKey = "add" | "edit" | "complete" | "delete";

export function PermissionsSection({
  locale,
  settings,
}: {
  locale: string;
  settings: WorkspaceSettings;
}) {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  const frame = useFrame();
  const updateSettings = useSettingsUpdate(useFrameServices().store);
  const rows: [PermissionKey, string][] = [
    ["add", isZh ? zh`允許新增任務` : "Allow adding tasks"],
    ["edit", isZh ? zh`允許修改任務` : "Allow editing tasks"],
    ["complete", isZh ? zh`允許完成任務` : "Allow completing tasks"],
    ["delete", isZh ? zh`允許刪除任務` : "Allow deleting tasks"],
  ];
  // The account gets the settings' permissions with the key changed, then the settings do.
  const change = (key: PermissionKey, on: boolean) => {
    const permissions: AssistantPermissions = { ...settings.assistantPermissions, [key]: on };
    frame.updateAccount((account) => ({ ...account, assistantPermissions: permissions }));
    updateSettings({ assistantPermissions: permissions });
  };
  return (
    <SettingsSection
      name="assistant"
      title={isZh ? zh`多爾沃助手的任務權限` : "Assistant task permissions"}
    >
      {rows.map(([key, label]) => (
        <SwitchRow
          key={key}
          label={label}
          checked={settings.assistantPermissions[key]}
          onChange={(on) => change(key, on)}
        />
      ))}
    </SettingsSection>
  );
}
