// The tools page inside the frame: the tools panel over the current account, each preference
// change applied to the account's stored preferences as they are when it is written, and the
// memo, series, trash and clean-up actions through the frame's task actions.
import { useCallback, useMemo } from "react";
import { aiRequests } from "../assistant/requests/aiRequests";
import { normalizeExpenseLedger } from "../money/ledger";
import { useFrame } from "../frameContext/frameActions";
import { useFrameServices } from "../frameContext/frameServices";
import type { PageViewProps } from "../frameContext/pageViewProps";
import { useTaskActions } from "../frameContext/taskActions";
import { saveTask } from "../tasks/edits/saveTask";
import { toggleTaskCompletion } from "../tasks/edits/toggleCompletion";
import { createTask } from "../tasks/taskRecord";
import { ToolsPanel } from "./ToolsPanel";

type Preferences = Record<string, unknown>;

export default function ToolsPage({ owner, account, locale, label }: PageViewProps) {
  const { cloud } = useFrameServices();
  const requests = useMemo(() => aiRequests(cloud), [cloud]);
  const { updateAccount, guardedAction } = useFrame();
  const actions = useTaskActions();
  const preferences = (account.cloudPreferences ?? {}) as Preferences;

  const changePreference = useCallback(
    (key: string) => (change: (stored: unknown) => unknown) =>
      updateAccount((current) => {
        const stored = (current.cloudPreferences ?? {}) as Preferences;
        const next = change(stored[key]);
        return next === stored[key]
          ? current
          : { ...current, cloudPreferences: { ...stored, [key]: next } };
      }),
    [updateAccount],
  );

  // Deleted through the frame, so the task goes to the trash with an undo.
  const deleteWhole = (id: string) => {
    const task = account.tasks.find((candidate) => candidate.id === id);
    if (task) void actions.onDelete(task, "all");
  };

  const tasks = account.tasks.filter((task) => !Object.hasOwn(account.deleted ?? {}, task.id));

  return (
    <section className="workspace-page" aria-label={label}>
      <ToolsPanel
        key={`tools:${owner}`}
        cloud={requests}
        locale={locale}
        tasks={tasks}
        ownApiKey=""
        initialAnniversaries={preferences.anniversaries}
        initialLifeClock={preferences.lifeClock}
        initialWorkCountdown={preferences.workCountdown}
        attachmentGcConfig={preferences.attachmentGcConfig}
        uiPreferences={preferences.appViewPrefs}
        trashItems={actions.trashItems}
        salaryCurrency={normalizeExpenseLedger(account.expenseLedger).defaultCurrency ?? "TWD"}
        onAnniversariesChange={changePreference("anniversaries")}
        onLifeClockChange={changePreference("lifeClock")}
        onWorkCountdownChange={changePreference("workCountdown")}
        onAttachmentGcChange={changePreference("attachmentGcConfig")}
        onUiPreferencesChange={changePreference("appViewPrefs")}
        onAddMemo={(title) =>
          void guardedAction(() =>
            updateAccount((current) =>
              saveTask(current, createTask({ title, structure: { memo: { enabled: true } } })),
            ),
          )
        }
        onToggleMemo={(id) =>
          void guardedAction(() =>
            updateAccount((current) => toggleTaskCompletion(current, { id })),
          )
        }
        onDeleteMemo={deleteWhole}
        onDeleteRecurringSeries={deleteWhole}
        onRestoreTrashItem={(id) => void actions.onRestoreTrashItem(id)}
        onPurgeTrashItem={(id) => void actions.onPurgeTrashItem(id)}
        onRunAttachmentGcNow={actions.cleanUpAttachments}
      />
    </section>
  );
}
