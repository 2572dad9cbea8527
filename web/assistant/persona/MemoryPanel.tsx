// The long-term memory under the conversation: its switch, its items with their delete
// buttons and the clearing of all of them. Items come from other clients; here they are only
// shown, deleted and cleared.
import type { LongTermMemory } from "../../cloud/documents/longTermMemory";
import { cloudText } from "../../cloud/cloudText";
import { PressButton } from "../../shell/components/PressButton";
import "./persona.css";

export interface MemoryPanelProps {
  memory: LongTermMemory;
  locale: string;
  onChange(memory: LongTermMemory): void;
}

export function MemoryPanel({ memory, locale, onChange }: MemoryPanelProps) {
  const change = (patch: Partial<LongTermMemory>) =>
    onChange({ ...memory, ...patch, updatedAt: new Date().toISOString() });

  const clearAll = () => {
    if (window.confirm(cloudText(locale, "memoryConfirmClear"))) change({ items: [] });
  };

  return (
    <details className="cloud-memory-panel">
      <summary>
        {cloudText(locale, "memoryTitle")} ({memory.items.length})
      </summary>
      <label className="settings-row">
        <span>{cloudText(locale, "memoryEnabled")}</span>
        <input
          type="checkbox"
          role="switch"
          className="workspace-toggle"
          checked={memory.enabled}
          onChange={(event) => change({ enabled: event.target.checked })}
        />
      </label>
      {memory.items.length > 0 ? (
        <>
          <ul className="memory-items">
            {memory.items.map((item) => (
              <li key={item.id} className="memory-item">
                <span>{item.text}</span>
                <PressButton
                  aria-label={`${cloudText(locale, "memoryDelete")} ${item.text}`}
                  onClick={() =>
                    change({ items: memory.items.filter((other) => other.id !== item.id) })
                  }
                >
                  {cloudText(locale, "memoryDelete")}
                </PressButton>
              </li>
            ))}
          </ul>
          <div className="cloud-actions">
            <PressButton onClick={clearAll}>{cloudText(locale, "memoryClear")}</PressButton>
          </div>
        </>
      ) : (
        <p className="cloud-muted">{cloudText(locale, "memoryEmpty")}</p>
      )}
    </details>
  );
}
