// The review side of the assistant page: resolving the pending proposals, the one-level undo
// of the last applied batch, and the tool actions awaiting confirmation.
import { useRef, useState } from "react";
import { usePinnedTasks } from "../../attachments/pinnedTasks";
import { DesktopCloudError } from "../../cloud/cloudError";
import { cloudText } from "../../cloud/cloudText";
import type { WorkspaceStore } from "../../tasks/store/workspaceStore";
import type { Task } from "../../tasks/taskTypes";
import { latestProposal, type ProposedTaskAction } from "../review/proposals";
import { undoneTasks, type CloneAttachments, type UndoRecord } from "../review/undoTaskActions";
import type { ToolAction, ToolActionOutcome } from "../toolActions";
import { currentChat } from "./exchange";
import { resolvedAccount, undoneAccount } from "./reviewRuns";
import type { PageSession } from "./usePageSession";

export interface ReviewOptions {
  store: WorkspaceStore;
  locale: string;
  session: PageSession;
  signedIn: boolean;
  cloneAttachments: CloneAttachments;
  onToolAction?(action: ToolAction): Promise<ToolActionOutcome>;
}

export function useProposalReview(options: ReviewOptions) {
  const { store, session } = options;
  const [undoRecord, setUndoRecord] = useState<UndoRecord | null>(null);
  const [toolActions, setToolActions] = useState<ToolAction[]>([]);
  const latest = useRef(options);
  latest.current = options;
  usePinnedTasks(undoRecord?.before.tasks);

  const resolve = (
    proposals: readonly ProposedTaskAction[],
    apply: boolean,
    edited?: readonly Task[],
  ) =>
    session.runner.run(async () => {
      const before = session.isCurrent() ? session.account() : undefined;
      const chat = before ? currentChat(before.chats) : undefined;
      const pending = latestProposal(chat);
      if (!before || !chat || !pending) throw new DesktopCloudError("accountChanged");
      const { account: next, done } = resolvedAccount(
        before,
        { chatId: chat.id, messageId: pending.message.id, proposals, apply, edited },
        {
          permissions: store.getSnapshot().data.settings.assistantPermissions,
          signedIn: latest.current.signedIn,
        },
      );
      session.replaceAccount(next);
      if (!(await store.flush())) throw new DesktopCloudError("storage");
      if (apply && session.isCurrent()) {
        if (!edited) {
          setUndoRecord({
            before,
            after: next,
            chatId: chat.id,
            messageId: pending.message.id,
            items: done,
          });
        }
        session.setStatus(cloudText(latest.current.locale, "actionsApplied"));
      }
    });

  const undo = () =>
    session.runner.run(async () => {
      const record = undoRecord;
      if (!record) return;
      const current = session.account();
      const rebuilt = await undoneTasks(record, current, latest.current.cloneAttachments);
      if (!session.isCurrent() || session.account() !== current) {
        throw new DesktopCloudError("accountChanged");
      }
      session.replaceAccount(undoneAccount(current, record, rebuilt));
      await store.flush();
      setUndoRecord(null);
      session.setStatus("");
    });

  /** A stored reply's tool actions replace the list; a reply without any leaves it. */
  const offerToolActions = (actions: ToolAction[]) => {
    if (latest.current.onToolAction && actions.length > 0) setToolActions(actions);
  };

  const confirmToolActions = () =>
    session.runner.run(async () => {
      const handler = latest.current.onToolAction;
      const actions = toolActions;
      if (!handler) return;
      const outcomes: ToolActionOutcome[] = [];
      for (const action of actions) outcomes.push(await handler(action));
      if (!session.isCurrent()) return;
      setToolActions([]);
      if (outcomes.every((outcome) => outcome === "changed")) {
        session.setStatus(cloudText(latest.current.locale, "actionsApplied"));
      }
    });

  return {
    undoRecord,
    resolve,
    undo,
    toolActions,
    offerToolActions,
    skipToolActions: () => setToolActions([]),
    confirmToolActions,
  };
}
