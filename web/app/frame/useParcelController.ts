// The frame's one parcel controller for its store and cloud client: started when the frame
// mounts, disposed of when it unmounts, with the count of pending pickup codes. The ledger
// and the recognizer are a chunk of their own, fetched once the first page has been shown
// and the page is idle.
import { useEffect, useState, useSyncExternalStore } from "react";
import type { DesktopCloud } from "../../cloud/desktopCloud";
import type { ParcelController } from "../../parcels/ledger/parcelController";
import { whenIdle } from "../../shell/time/whenIdle";
import type { WorkspaceStore } from "../../tasks/store/workspaceStore";

const noController = {
  subscribe: () => () => {},
  getSnapshot: () => 0,
};

export function useParcelController(
  store: WorkspaceStore,
  cloud: DesktopCloud,
): { controller: ParcelController | null; pendingCount: number } {
  const [controller, setController] = useState<ParcelController | null>(null);

  useEffect(() => {
    let created: ParcelController | undefined;
    let unmounted = false;
    const cancelIdle = whenIdle(() => {
      void import("../../parcels/ledger/parcelController").then(({ ParcelController }) => {
        if (unmounted) return;
        created = new ParcelController(store, cloud);
        created.start();
        setController(created);
      });
    });
    return () => {
      unmounted = true;
      cancelIdle();
      if (!created) return;
      created.dispose();
      setController((current) => (current === created ? null : current));
    };
  }, [store, cloud]);

  const pendingCount = useSyncExternalStore(
    controller?.subscribe ?? noController.subscribe,
    controller ? () => controller.getSnapshot().pendingCount : noController.getSnapshot,
  );
  return { controller, pendingCount };
}
