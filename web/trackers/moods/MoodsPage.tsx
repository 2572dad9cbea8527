// The "Mood and review" page inside the frame: the current account's moods, diary and
// review, each change applied to the account as it is stored at that moment.
import { useSyncExternalStore } from "react";
import { aiRequests } from "../../assistant/requests/aiRequests";
import type { PageViewProps } from "../../frameContext/pageViewProps";
import { useFrame } from "../../frameContext/frameActions";
import { useFrameServices } from "../../frameContext/frameServices";
import { MoodView } from "./MoodView";

interface ViewPreferences {
  weekStart?: unknown;
  sectionVisibility?: { diary?: unknown };
}

export default function MoodsPage({ owner, account, locale }: PageViewProps) {
  const { cloud } = useFrameServices();
  const { updateAccount } = useFrame();
  const cloudState = useSyncExternalStore(cloud.subscribe, cloud.getSnapshot, cloud.getSnapshot);
  const user = cloudState.user as { id: string } | null;
  const preferences = account.cloudPreferences as { appViewPrefs?: ViewPreferences } | undefined;
  const view = preferences?.appViewPrefs;

  return (
    <MoodView
      locale={locale}
      account={account}
      onUpdateAccount={updateAccount}
      weekStart={view?.weekStart === "sunday" ? "sunday" : "monday"}
      showDiary={view?.sectionVisibility?.diary !== false}
      askWeeklyPortrait={
        user ? (request) => aiRequests(cloud).askWeeklyPortrait(request) : undefined
      }
      confirm={(message) => window.confirm(message)}
      diary={{
        owner,
        userId: user?.id ?? null,
        cloud: user && account.cloudSyncEnabled !== false ? cloud : null,
      }}
    />
  );
}
