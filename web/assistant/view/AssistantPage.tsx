// The assistant page inside the frame: built afresh for every workspace owner and signed-in
// user; signing in and the AI consent live on the settings page.
import { useCallback, useMemo, useSyncExternalStore } from "react";
import { useFrame } from "../../frameContext/frameActions";
import { useFrameServices } from "../../frameContext/frameServices";
import type { PageViewProps } from "../../frameContext/pageViewProps";
import { useTaskActions } from "../../frameContext/taskActions";
import { useStoreState } from "../../frameContext/useStoreState";
import { useLocale } from "../../shell/localisation";
import type { Task } from "../../tasks/taskTypes";
import { MemorySection } from "../persona/MemorySection";
import { aiRequests } from "../requests/aiRequests";
import { PersonaTab } from "../persona/PersonaTab";
import type { ToolAction } from "../toolActions";
import { AssistantView } from "./AssistantView";

// The attachment store is a chunk of its own, fetched the first time an undo copies files.
async function cloneTaskAttachments(owner: string, source: Task, target: Task): Promise<Task> {
  const attachments = await import("../../attachments/localAttachmentStore");
  return attachments.cloneTaskAttachments(owner, source, target);
}

export default function AssistantPage({ label }: PageViewProps) {
  const { store, cloud } = useFrameServices();
  const { showPage } = useFrame();
  const { saveProposedTasks, onToolAction } = useTaskActions();
  const { data: workspace } = useStoreState(store);
  const locale = useLocale(workspace.settings.locale);
  const { user } = useSyncExternalStore(cloud.subscribe, cloud.getSnapshot, cloud.getSnapshot);
  const owner = workspace.owner;
  const client = useMemo(
    () => ({
      ...aiRequests(cloud),
      getSnapshot: cloud.getSnapshot,
      subscribe: cloud.subscribe,
      syncAssistantV3: cloud.syncAssistantV3,
      ownKeyVault: cloud.ownKeyVault,
    }),
    [cloud],
  );
  const clone = useCallback(
    (source: Task, target: Task) => cloneTaskAttachments(owner, source, target),
    [owner],
  );

  return (
    <section className="workspace-page" aria-label={label}>
      <AssistantView
        key={`${owner}\n${user?.id ?? ""}`}
        cloud={client}
        store={store}
        locale={locale}
        onSaveTasks={saveProposedTasks}
        onSignIn={() => showPage("settings")}
        onToolAction={(action: ToolAction) => onToolAction(action.type, action.payload)}
        cloneAttachments={clone}
        personaTab={<PersonaTab cloud={client} store={store} owner={owner} locale={locale} />}
        memoryPanel={<MemorySection store={store} owner={owner} locale={locale} />}
      />
    </section>
  );
}
