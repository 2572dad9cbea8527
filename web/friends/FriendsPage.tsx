// The friends page inside the frame: built afresh for every workspace owner and signed-in
// user; signing in happens on the settings page.
import { useSyncExternalStore } from "react";
import { useFrame } from "../frameContext/frameActions";
import { useFrameServices } from "../frameContext/frameServices";
import type { PageViewProps } from "../frameContext/pageViewProps";
import { useStoreState } from "../frameContext/useStoreState";
import { useLocale } from "../shell/localisation";
import { FriendsView } from "./FriendsView";

export default function FriendsPage({ label }: PageViewProps) {
  const { store, cloud } = useFrameServices();
  const { showPage } = useFrame();
  const { data: workspace } = useStoreState(store);
  const locale = useLocale(workspace.settings.locale);
  const { user } = useSyncExternalStore(cloud.subscribe, cloud.getSnapshot, cloud.getSnapshot);

  return (
    <section className="workspace-page" aria-label={label}>
      <FriendsView
        key={`${workspace.owner}\n${user?.id ?? ""}`}
        cloud={cloud}
        locale={locale}
        onSignIn={() => showPage("settings")}
      />
    </section>
  );
}
