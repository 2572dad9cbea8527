// The share form: one of the user's shareable tasks, an accepted friend and the way of
// working together, sent as an invitation.
import { useState, type FormEvent } from "react";
import { cloudText } from "../../cloud/cloudText";
import type { CollaborationMode } from "../../cloud/sharing/sharedSnapshot";
import type { Task } from "../../tasks/taskTypes";
import { isShareable } from "./sharedTaskRules";
import "./sharing.css";

export interface ShareFriend {
  id: string;
  name: string;
}

export interface ShareTaskFormProps {
  tasks: readonly Task[];
  friends: readonly ShareFriend[];
  locale: string;
  busy: boolean;
  /** The task chosen when the form opens. */
  initialTaskId?: string;
  onCancel(): void;
  onSubmit(taskId: string, friendId: string, mode: CollaborationMode): void;
}

export function ShareTaskForm(props: ShareTaskFormProps) {
  const { locale, busy } = props;
  const shareable = props.tasks.filter(isShareable);
  const [taskId, setTaskId] = useState(() =>
    shareable.some((task) => task.id === props.initialTaskId) ? props.initialTaskId! : "",
  );
  const [friendId, setFriendId] = useState("");
  const [mode, setMode] = useState<CollaborationMode>("together");

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (busy || !taskId || !friendId) return;
    props.onSubmit(taskId, friendId, mode);
  };

  return (
    <form className="cloud-review share-task-form" onSubmit={submit}>
      <h3>{cloudText(locale, "shareTask")}</h3>
      <label className="share-field">
        <span>{cloudText(locale, "chooseTask")}</span>
        <select required value={taskId} onChange={(event) => setTaskId(event.target.value)}>
          <option value="">{cloudText(locale, "chooseTask")}</option>
          {shareable.map((task) => (
            <option key={task.id} value={task.id}>
              {task.title}
            </option>
          ))}
        </select>
      </label>
      <label className="share-field">
        <span>{cloudText(locale, "chooseFriend")}</span>
        <select required value={friendId} onChange={(event) => setFriendId(event.target.value)}>
          <option value="">{cloudText(locale, "chooseFriend")}</option>
          {props.friends.map((friend) => (
            <option key={friend.id} value={friend.id}>
              {friend.name}
            </option>
          ))}
        </select>
      </label>
      <label className="share-field">
        <span>{cloudText(locale, "taskType")}</span>
        <select value={mode} onChange={(event) => setMode(event.target.value as CollaborationMode)}>
          <option value="together">{cloudText(locale, "together")}</option>
          <option value="help">{cloudText(locale, "help")}</option>
        </select>
      </label>
      <div className="cloud-actions">
        <button type="button" onClick={props.onCancel}>
          {cloudText(locale, "cancel")}
        </button>
        <button type="submit" className="cloud-primary" disabled={busy || !taskId || !friendId}>
          {cloudText(locale, "confirmSend")}
        </button>
      </div>
    </form>
  );
}
