// The expenses page inside the frame: the current account's ledger and recurring rules,
// each change written back to the stored account.
import { useSyncExternalStore } from "react";
import { useFrame } from "../frameContext/frameActions";
import { useFrameServices } from "../frameContext/frameServices";
import { useStoreState } from "../frameContext/useStoreState";
import { useLocale } from "../shell/localisation";
import { ExpensesPanel } from "./ExpensesPanel";

export default function ExpensesPage({ label }: { label: string }) {
  const { store, cloud } = useFrameServices();
  const { updateAccount } = useFrame();
  const { data: workspace } = useStoreState(store);
  const locale = useLocale(workspace.settings.locale);
  const account = workspace.accounts[workspace.owner];
  const cloudState = useSyncExternalStore(cloud.subscribe, cloud.getSnapshot, cloud.getSnapshot);
  const user = cloudState.user as { id: string } | null;
  const preferences = account.cloudPreferences as Record<string, unknown> | undefined;

  return (
    <section className="workspace-page" aria-label={label}>
      <ExpensesPanel
        key={`expenses:${workspace.owner}:${user?.id ?? "guest"}`}
        cloud={cloud}
        locale={locale}
        userId={user?.id ?? null}
        cloudSyncEnabled={account.cloudSyncEnabled !== false}
        ledger={account.expenseLedger}
        recurring={preferences?.recurringExpenses}
        onLedgerChange={(change) =>
          updateAccount((current) => {
            const next = change(current.expenseLedger);
            return next === current.expenseLedger ? current : { ...current, expenseLedger: next };
          })
        }
        onRecurringChange={(change) =>
          updateAccount((current) => {
            const stored = current.cloudPreferences as Record<string, unknown> | undefined;
            const next = change(stored?.recurringExpenses);
            return next === stored?.recurringExpenses
              ? current
              : { ...current, cloudPreferences: { ...stored, recurringExpenses: next } };
          })
        }
      />
    </section>
  );
}
