// The parcels page inside the frame: the frame's parcel controller and cloud client, mounted
// afresh for every workspace owner; signing in happens on the settings page.
import { useFrame } from "../frameContext/frameActions";
import { useFrameServices } from "../frameContext/frameServices";
import { useStoreState } from "../frameContext/useStoreState";
import { useLocale } from "../shell/localisation";
import { useParcelController } from "./view/parcelsContext";
import { ParcelsView } from "./view/ParcelsView";

export default function ParcelsPage({ label }: { label: string }) {
  const { store, cloud } = useFrameServices();
  const { showPage } = useFrame();
  const { data: workspace } = useStoreState(store);
  const locale = useLocale(workspace.settings.locale);
  const controller = useParcelController();

  return (
    <section className="workspace-page" aria-label={label}>
      {controller && (
        <ParcelsView
          key={workspace.owner}
          controller={controller}
          cloud={cloud}
          locale={locale}
          onSignIn={() => showPage("settings")}
        />
      )}
    </section>
  );
}
