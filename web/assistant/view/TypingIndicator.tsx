// The assistant's row while a reply is on its way: the thinking mascot, three moving dots
// and a stage text that moves on after 1.6 and 4.2 seconds.
import { useEffect, useState } from "react";
import { cloudText, type CloudTextKey } from "../../cloud/cloudText";
import { Mascot } from "../../shell/mascot/Mascot";

const STAGES: readonly { key: CloudTextKey; afterMs: number }[] = [
  { key: "stageListening", afterMs: 0 },
  { key: "stageDrafting", afterMs: 1_600 },
  { key: "stageAlmostReady", afterMs: 4_200 },
];

export function TypingIndicator({ locale }: { locale: string }) {
  const [stage, setStage] = useState(0);
  useEffect(() => {
    const timers = STAGES.slice(1).map(({ afterMs }, index) =>
      setTimeout(() => setStage(index + 1), afterMs),
    );
    return () => timers.forEach(clearTimeout);
  }, []);
  return (
    <div className="cloud-message is-assistant cloud-typing">
      <span className="cloud-avatar" aria-hidden="true">
        <Mascot mood="thinking" />
      </span>
      <div className="cloud-bubble">
        <span className="cloud-typing-dots" aria-hidden="true">
          <span />
          <span />
          <span />
        </span>
        <p className="cloud-typing-stage">{cloudText(locale, STAGES[stage].key)}</p>
      </div>
    </div>
  );
}
