// The long-term memory panel as the assistant page mounts it under the conversation.
import { LONG_TERM_MEMORY_KEY, readLongTermMemory } from "../../cloud/documents/longTermMemory";
import { useStoreState } from "../../frameContext/useStoreState";
import type { WorkspaceStore } from "../../tasks/store/workspaceStore";
import { storeAccountPreference } from "./accountPreference";
import { MemoryPanel } from "./MemoryPanel";

export interface MemorySectionProps {
  store: WorkspaceStore;
  owner: string;
  locale: string;
}

export function MemorySection({ store, owner, locale }: MemorySectionProps) {
  const { data } = useStoreState(store);
  const memory = readLongTermMemory(data.accounts[owner]?.cloudPreferences);
  return (
    <MemoryPanel
      memory={memory}
      locale={locale}
      onChange={(next) => storeAccountPreference(store, owner, LONG_TERM_MEMORY_KEY, next)}
    />
  );
}
