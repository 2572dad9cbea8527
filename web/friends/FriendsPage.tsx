// The friends page inside the frame: built afresh for every workspace owner and signed-in
// user; signing in happens on the settings page.
import { useMemo, useSyncExternalStore } from "react";
import { useFrame } from "../frameContext/frameActions";
import { useFrameServices } from "../frameContext/frameServices";
import type { PageViewProps } from "../frameContext/pageViewProps";
import { useStoreState } from "../frameContext/useStoreState";
import { useLocale } from "../shell/localisation";
import { dayKey } from "../tasks/dates";
import { todayCounts } from "../tasks/todayQueries";
import { FriendsView } from "./FriendsView";

export default function FriendsPage({ label, account }: PageViewProps) {
  const { store, cloud } = useFrameServices();
  const { showPage } = useFrame();
  const { data: workspace } = useStoreState(store);
  const locale = useLocale(workspace.settings.locale);
  const { user } = useSyncExternalStore(cloud.subscribe, cloud.getSnapshot, cloud.getSnapshot);
  const today = dayKey();
  const counts = useMemo(() => {
    const { left, done } = todayCounts(account.tasks, today);
    return { done, total: left + done };
  }, [account.tasks, today]);

  return (
    <section className="workspace-page" aria-label={label}>
      <FriendsView
        key={`${workspace.owner}\n${user?.id ?? ""}`}
        cloud={cloud}
        locale={locale}
        onSignIn={() => showPage("settings")}
        todayCounts={counts}
      />
    </section>
  );
}
