// The assistant page: the conversation with Dorvo, its compose row, the review of what the
// replies propose, and the persona tab. Built for one workspace owner; the frame builds it
// afresh when the owner or the signed-in user changes.
import { useEffect, useState, useSyncExternalStore, type ReactNode } from "react";
import { normalizeAssistantProfile } from "../../cloud/documents/assistantDocuments";
import { cloudText } from "../../cloud/cloudText";
import { openSpeechSettings } from "../../shell/bridge";
import { Mascot } from "../../shell/mascot/Mascot";
import type { WorkspaceStore } from "../../tasks/store/workspaceStore";
import type { Task } from "../../tasks/taskTypes";
import { validateTask } from "../../tasks/validateTask";
import type { Account } from "../../tasks/workspaceTypes";
import { buildTaskCopy } from "../../tasks/copy/buildTaskCopy";
import { latestProposal } from "../review/proposals";
import { TaskReviewCard } from "../review/TaskReviewCard";
import type { CloneAttachments } from "../review/undoTaskActions";
import type { ToolAction, ToolActionOutcome } from "../toolActions";
import { startVoiceSession, type StartVoiceSession } from "../voiceCapture";
import type { AssistantCloud } from "./assistantCloud";
import { ComposeRow } from "./ComposeRow";
import { Conversation } from "./Conversation";
import { currentChat, NEW_CHAT_ID } from "./exchange";
import { ProposalReview } from "./ProposalReview";
import { ToolActionReview } from "./ToolActionReview";
import { useChatComposer } from "./useChatComposer";
import { usePageSession } from "./usePageSession";
import { useProposalReview } from "./useProposalReview";
import "./assistant.css";

export interface AssistantViewProps {
  cloud: AssistantCloud;
  store: WorkspaceStore;
  locale: string;
  onSaveTasks(tasks: Task[]): void;
  onSignIn(): void;
  onToolAction?(action: ToolAction): Promise<ToolActionOutcome>;
  cloneAttachments: CloneAttachments;
  /** The persona tab's content. */
  personaTab?: ReactNode;
  /** The long-term memory panel under the conversation. */
  memoryPanel?: ReactNode;
  startVoice?: StartVoiceSession;
}

type Tab = "chat" | "v3";

/** The persona's call name, or Dorvo. */
function assistantName(account: Account | undefined, locale: string): string {
  const preferences = account?.cloudPreferences as Record<string, unknown> | undefined;
  const profile = normalizeAssistantProfile(preferences?.["assistant:v3:persona_and_memory"]);
  return profile?.persona.callName?.trim() || cloudText(locale, "assistant");
}

export function AssistantView(props: AssistantViewProps) {
  const { cloud, store, locale } = props;
  const [tab, setTab] = useState<Tab>("chat");
  const cloudState = useSyncExternalStore(cloud.subscribe, cloud.getSnapshot, cloud.getSnapshot);
  const workspace = useSyncExternalStore(
    store.subscribe,
    store.getSnapshot,
    store.getSnapshot,
  ).data;
  const session = usePageSession(store, locale);
  const account: Account | undefined = workspace.accounts[session.owner];
  const signedIn = cloudState.user !== null;
  const consented = account?.aiConsent === true;
  const allowed = signedIn && consented;
  const permissions = workspace.settings.assistantPermissions;

  const review = useProposalReview({
    store,
    locale,
    session,
    signedIn,
    cloneAttachments: props.cloneAttachments,
    onToolAction: props.onToolAction,
  });
  const composer = useChatComposer({
    cloud,
    store,
    locale,
    session,
    allowed,
    signedIn,
    startVoice: props.startVoice ?? startVoiceSession,
    offerToolActions: review.offerToolActions,
  });

  useEffect(() => {
    if (!signedIn) return;
    try {
      cloud.syncAssistantV3().catch(() => {});
    } catch {
      // The sync is a courtesy; the page works without it.
    }
  }, [cloud, signedIn]);

  const chat = account ? currentChat(account.chats) : undefined;
  const chatId = chat?.id ?? NEW_CHAT_ID;
  const pending = latestProposal(chat);
  const { busy, error } = session;

  const header = (
    <header className="page-heading">
      <h1>{cloudText(locale, "assistant")}</h1>
      <div className="page-heading-actions">
        <div className="segmented tw-segmented" role="tablist">
          {(["chat", "v3"] as const).map((name) => (
            <button
              key={name}
              type="button"
              role="tab"
              aria-selected={tab === name}
              onClick={() => setTab(name)}
            >
              {cloudText(locale, name === "chat" ? "assistant" : "personaTab")}
            </button>
          ))}
        </div>
      </div>
    </header>
  );

  if (tab === "v3") {
    return (
      <section className="cloud-panel cloud-page workspace-assistant">
        {header}
        {props.personaTab}
      </section>
    );
  }

  const notice = !signedIn ? (
    <div className="cloud-notice page-card">
      <p>{cloudText(locale, "noLogin")}</p>
      <button type="button" className="cloud-primary" onClick={props.onSignIn}>
        {cloudText(locale, "goSignIn")}
      </button>
    </div>
  ) : !consented ? (
    <div className="cloud-notice page-card">
      <p>{cloudText(locale, "needConsent")}</p>
      <button type="button" className="cloud-primary" onClick={props.onSignIn}>
        {cloudText(locale, "openSettings")}
      </button>
    </div>
  ) : null;

  const settingsLabel =
    error?.settings === "privacy"
      ? buildTaskCopy(locale).openSpeechPrivacy
      : error?.settings === "language"
        ? buildTaskCopy(locale).openLanguageSettings
        : "";

  return (
    <section className="cloud-panel cloud-page workspace-assistant">
      {header}
      {notice}
      <div className="cloud-chat-layout page-card">
        <div className="cloud-chat-header">
          <span className="cloud-avatar" aria-hidden="true">
            <Mascot mood={busy ? "thinking" : "idle"} />
          </span>
          <h2>{assistantName(account, locale)}</h2>
        </div>
        <Conversation
          chatId={chatId}
          messages={chat?.messages ?? []}
          pending={composer.pending}
          busy={busy}
          locale={locale}
        />
        <ComposeRow
          locale={locale}
          draft={composer.draft}
          photo={composer.photo}
          pending={composer.pending}
          busy={busy}
          recording={composer.recording}
          allowed={allowed}
          onDraft={composer.setDraft}
          onSend={composer.send}
          onStop={composer.stop}
          onOpenChooser={composer.openChooser}
          onChoose={composer.choosePhoto}
          onRemovePhoto={composer.removePhoto}
          onVoice={() => void composer.toggleVoice()}
          onMakeTasks={composer.makeTasks}
        />
        {composer.recording && (
          <p className="cloud-muted" role="status">
            {cloudText(locale, "voiceHint")}
          </p>
        )}
      </div>
      {composer.extracted && (
        <TaskReviewCard
          initialTasks={composer.extracted}
          existingTasks={account?.tasks ?? []}
          locale={locale}
          busy={busy}
          onDismiss={composer.closeExtracted}
          onSave={(selected) =>
            void session.runner.run(async () => {
              props.onSaveTasks(selected.map((task) => validateTask(task)));
              composer.closeExtracted();
            })
          }
        />
      )}
      {pending && (
        <ProposalReview
          key={pending.message.id}
          pending={pending}
          tasks={account?.tasks ?? []}
          permissions={permissions}
          locale={locale}
          busy={busy}
          allowed={allowed}
          onResolve={(proposals, apply, edited) => void review.resolve(proposals, apply, edited)}
        />
      )}
      {props.onToolAction && review.toolActions.length > 0 && (
        <ToolActionReview
          actions={review.toolActions}
          locale={locale}
          busy={busy}
          allowed={allowed}
          onSkip={review.skipToolActions}
          onConfirm={() => void review.confirmToolActions()}
        />
      )}
      {props.memoryPanel}
      {review.undoRecord && (
        <div className="cloud-actions">
          <button type="button" disabled={busy} onClick={() => void review.undo()}>
            {cloudText(locale, "undo")}
          </button>
        </div>
      )}
      {session.status && (
        <p className="cloud-feedback" role="status">
          {session.status}
        </p>
      )}
      {error && (
        <p className="cloud-error" role="alert">
          {error.text}
          {error.settings && (
            <button
              type="button"
              onClick={() => void openSpeechSettings(error.settings!).catch(() => {})}
            >
              {settingsLabel}
            </button>
          )}
        </p>
      )}
    </section>
  );
}
