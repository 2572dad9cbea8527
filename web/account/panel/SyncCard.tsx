// The cloud sync card: the status line with the titles of tasks the backend refused, the
// account's sync switch, the last sync time and the "Sync now" / "Retry sync" button.
import { Check, CloudOff, RefreshCw, Smartphone } from "lucide-react";
import { PressButton } from "../../shell/components/PressButton";
import { cloudText, refusedTasksText } from "../../cloud/cloudText";
import type { DesktopCloud, DesktopCloudState } from "../../cloud/desktopCloud";
import { syncStatus } from "./syncStatus";
import type { Run } from "./useRunner";

const ICONS = { refresh: RefreshCw, cloudOff: CloudOff, check: Check };

export interface SyncCardProps {
  cloud: DesktopCloud;
  state: DesktopCloudState;
  syncOn: boolean;
  locale: string;
  busy: boolean;
  run: Run;
}

export function SyncCard({ cloud, state, syncOn, locale, busy, run }: SyncCardProps) {
  const status = syncStatus(state, syncOn);
  const Icon = ICONS[status.icon];
  const lastSync = state.lastSync ? new Date(state.lastSync) : null;
  const refused = syncOn ? (state.refusedTasks ?? []) : [];
  return (
    <section
      className="settings-section cloud-sync-card"
      aria-label={cloudText(locale, "cloudSync")}
    >
      <div className="cloud-sync-heading">
        <h2>
          <Smartphone size={16} aria-hidden="true" /> {cloudText(locale, "cloudSync")}
        </h2>
        <p className="cloud-sync-status" role="status">
          <Icon size={14} aria-hidden="true" /> {cloudText(locale, status.text)}
        </p>
      </div>
      {refused.length > 0 && <p className="cloud-error">{refusedTasksText(locale, refused)}</p>}
      <label className="settings-row cloud-switch">
        <span>{cloudText(locale, "enableSync")}</span>
        <input
          type="checkbox"
          role="switch"
          className="workspace-toggle"
          checked={syncOn}
          disabled={busy}
          onChange={(event) => {
            const enabled = event.target.checked;
            void run(() => cloud.setCloudSync(enabled));
          }}
        />
      </label>
      {lastSync && !Number.isNaN(lastSync.getTime()) && (
        <p className="cloud-muted">
          {cloudText(locale, "synced")}:{" "}
          {lastSync.toLocaleString(locale, { dateStyle: "medium", timeStyle: "short" })}
        </p>
      )}
      <div className="settings-actions">
        <PressButton
          className="button-primary cloud-primary"
          disabled={busy || state.sync === "syncing" || !syncOn}
          onClick={() => void run(() => cloud.sync(true))}
        >
          {cloudText(locale, state.sync === "error" ? "retrySync" : "sync")}
        </PressButton>
      </div>
    </section>
  );
}
