// The persona tab as the assistant page mounts it: opened afresh for every owner and signed-in
// user, with the owner's stored documents and the keyring's key, and every change stored.
import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import type { DesktopCloud } from "../../cloud/desktopCloud";
import { moveLegacyOwnKey } from "../../cloud/ownAiKey";
import type { AiRequests } from "../requests/aiRequests";
import type { WorkspaceStore } from "../../tasks/store/workspaceStore";
import { accountPreference, storeAccountPreference } from "./accountPreference";
import { OUTFIT_KEY } from "./outfit";
import { PROFILE_KEY, THREAD_KEY } from "./personaDocuments";
import { PersonaSettings } from "./PersonaSettings";

export type PersonaTabCloud = Pick<
  DesktopCloud,
  "subscribe" | "getSnapshot" | "syncAssistantV3" | "ownKeyVault"
> &
  Pick<AiRequests, "probeDeepSeekBalance">;

export interface PersonaTabProps {
  cloud: PersonaTabCloud;
  store: WorkspaceStore;
  owner: string;
  locale: string;
}

export function PersonaTab(props: PersonaTabProps) {
  const { cloud } = props;
  const { user } = useSyncExternalStore(cloud.subscribe, cloud.getSnapshot, cloud.getSnapshot);
  return <OpenedPersonaTab key={`${props.owner}\n${user?.id ?? ""}`} {...props} />;
}

function OpenedPersonaTab({ cloud, store, owner, locale }: PersonaTabProps) {
  const [ownKey, setOwnKey] = useState<string | null>(null);
  // One keyring write at a time, in the order of the changes, so the last one stays.
  const keyWrites = useRef<Promise<unknown>>(Promise.resolve());

  useEffect(() => {
    let open = true;
    moveLegacyOwnKey(store, cloud.ownKeyVault)
      .then(() => cloud.ownKeyVault.read())
      .catch(() => null)
      .then((key) => {
        if (open) setOwnKey(key ?? "");
      });
    return () => {
      open = false;
    };
  }, [cloud, store]);

  const storeAndSync = (key: string, value: unknown) => {
    storeAccountPreference(store, owner, key, value);
    // Signed out there is nothing to synchronise; a failed run is retried by the next one.
    void Promise.resolve()
      .then(() => cloud.syncAssistantV3())
      .catch(() => {});
  };

  return (
    <PersonaSettings
      cloud={cloud}
      locale={locale}
      profile={accountPreference(store, owner, PROFILE_KEY)}
      thread={accountPreference(store, owner, THREAD_KEY)}
      outfit={accountPreference(store, owner, OUTFIT_KEY)}
      ownKey={ownKey}
      onProfileChange={(profile) => storeAndSync(PROFILE_KEY, profile)}
      onThreadChange={(thread) => storeAndSync(THREAD_KEY, thread)}
      onOutfitChange={(outfit) => storeAccountPreference(store, owner, OUTFIT_KEY, outfit)}
      onKeyChange={(key) => {
        const write = keyWrites.current.then(() => cloud.ownKeyVault.write(key || null));
        keyWrites.current = write.catch(() => {});
        return write;
      }}
    />
  );
}
