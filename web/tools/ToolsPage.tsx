// The tools page inside the frame: the tools panel over the current account, each preference
// change applied to the account's stored preferences as they are when it is written, and the
// memo, series, trash and clean-up actions.
import { useCallback } from "react";
import { collectAttachmentGarbage } from "../attachments/attachmentCollector";
import { normalizeExpenseLedger } from "../money/ledger";
import { useFrame } from "../shell/frame/frameActions";
import { useFrameServices } from "../shell/frame/frameServices";
import type { PageViewProps } from "../shell/frame/pageViews";
import { deleteTask } from "../tasks/edits/deleteTask";
import { saveTask } from "../tasks/edits/saveTask";
import { toggleTaskCompletion } from "../tasks/edits/toggleCompletion";
import { createTask } from "../tasks/taskRecord";
import { trashItemsOf } from "./toolsModel";
import { ToolsPanel } from "./ToolsPanel";

type Preferences = Record<string, unknown>;

export default function ToolsPage({ owner, account, locale, label }: PageViewProps) {
  const { store, cloud } = useFrameServices();
  const { updateAccount, guardedAction } = useFrame();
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

  const tasks = account.tasks.filter((task) => !Object.hasOwn(account.deleted ?? {}, task.id));
  const legacyKey = account.ownDeepSeekKey;

  return (
    <section className="workspace-page" aria-label={label}>
      <ToolsPanel
        key={`tools:${owner}`}
        cloud={cloud}
        locale={locale}
        tasks={tasks}
        ownApiKey={typeof legacyKey === "string" ? legacyKey : ""}
        initialAnniversaries={preferences.anniversaries}
        initialLifeClock={preferences.lifeClock}
        initialWorkCountdown={preferences.workCountdown}
        attachmentGcConfig={preferences.attachmentGcConfig}
        uiPreferences={preferences.appViewPrefs}
        trashItems={trashItemsOf(account)}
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
        onDeleteMemo={(id) =>
          void guardedAction(() => updateAccount((current) => deleteTask(current, { id })))
        }
        onDeleteRecurringSeries={(id) =>
          void guardedAction(() => updateAccount((current) => deleteTask(current, { id }, "all")))
        }
        onRestoreTrashItem={() => {}}
        onPurgeTrashItem={() => {}}
        onRunAttachmentGcNow={async () => {
          const summary = await collectAttachmentGarbage(store);
          return { removedCount: summary.removed };
        }}
      />
    </section>
  );
}
