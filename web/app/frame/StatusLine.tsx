import { X } from "lucide-react";
import { PressButton } from "../../shell/components/PressButton";
import { chineseTextTag, translate } from "../../shell/localisation";

// The frame's one-line message, with an undo button when the message offers one.
export function StatusLine({
  locale,
  text,
  onUndo,
  onClose,
}: {
  locale: string;
  text: string;
  onUndo?: () => void;
  onClose: () => void;
}) {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  return (
    <div className="workspace-notice workspace-status" role="status">
      <span className="workspace-status-text">{text}</span>
      {onUndo && <PressButton onClick={onUndo}>{isZh ? zh`復原` : "Undo"}</PressButton>}
      <PressButton
        className="workspace-status-close"
        aria-label={translate(locale, "common.close", isZh ? zh`關閉` : "Close")}
        onClick={onClose}
      >
        <X size={16} aria-hidden="true" />
      </PressButton>
    </div>
  );
}
