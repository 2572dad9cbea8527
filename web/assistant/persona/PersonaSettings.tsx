// The assistant page's persona tab: the persona, the synchronised thread, the outfit and the
// user's own AI-service key. The tab keeps only its inputs; every change goes to the page
// through the callbacks, typing once it pauses.
import { X } from "lucide-react";
import { useState, type FormEvent } from "react";
import {
  STYLE_TRAITS,
  type AssistantPersona,
  type AssistantProfile,
  type AssistantThread,
} from "../../cloud/documents/assistantDocuments";
import { PressButton } from "../../shell/components/PressButton";
import {
  OUTFIT_ACCESSORIES,
  OUTFIT_SKINS,
  SKIN_PREVIEWS,
  isOutfit,
  withAccessory,
  withSkin,
  type Outfit,
} from "./outfit";
import {
  clearedThread,
  editPersona,
  openOutfit,
  openProfile,
  openThread,
  outfitSkin,
  withRule,
  withoutRule,
} from "./personaDocuments";
import type { AiRequests } from "../requests/aiRequests";
import { personaTexts } from "./personaText";
import { useDebouncedWrite } from "./useDebouncedWrite";
import "./persona.css";

const AUTONOMY_MODES = ["suggest", "auto_safe", "hands_off"] as const;
const KEY_PLACEHOLDER = "sk-…";

export type PersonaCloud = Pick<AiRequests, "probeDeepSeekBalance">;

export interface PersonaSettingsProps {
  cloud: PersonaCloud;
  locale: string;
  /** The stored documents as they are; the tab opens them with their normalisers. */
  profile: unknown;
  thread: unknown;
  outfit: unknown;
  /** The key the keyring holds, null until it is read. */
  ownKey: string | null;
  onProfileChange(profile: AssistantProfile): void;
  onThreadChange(thread: AssistantThread): void;
  onOutfitChange(outfit: Outfit): void;
  /** Stores the key in the keyring; an empty text deletes it. */
  onKeyChange(key: string): Promise<void>;
}

export function PersonaSettings(props: PersonaSettingsProps) {
  const { cloud, locale } = props;
  const text = personaTexts(locale);
  const [profile, setProfile] = useState(() => openProfile(props.profile, new Date()));
  const [thread, setThread] = useState(() => openThread(props.thread, new Date()));
  const [outfit, setOutfit] = useState(() => openOutfit(props.outfit));
  const [newRule, setNewRule] = useState("");
  const [threadStatus, setThreadStatus] = useState("");
  // The field shows the keyring's key until the user changes it.
  const [typedKey, setKey] = useState<string | null>(null);
  const key = typedKey ?? props.ownKey ?? "";
  const [balance, setBalance] = useState("");
  const [keyError, setKeyError] = useState("");

  const profileWrite = useDebouncedWrite(props.onProfileChange);
  const keyWrite = useDebouncedWrite((value: string) => {
    props.onKeyChange(value).then(
      () => setKeyError(""),
      () => setKeyError(text.keyNotSaved),
    );
  });

  const persona = profile.persona;
  const edit = (change: Partial<AssistantPersona>, typing: boolean) => {
    const next = editPersona(profile, change, new Date());
    setProfile(next);
    if (typing) profileWrite.later(next);
    else profileWrite.now(next);
  };

  const addRule = (event: FormEvent) => {
    event.preventDefault();
    if (!newRule.trim()) return;
    const rules = withRule(persona.pinnedRules, newRule);
    setNewRule("");
    if (rules.length !== persona.pinnedRules.length) edit({ pinnedRules: rules }, false);
  };

  const clearThread = () => {
    const cleared = clearedThread(new Date());
    setThread(cleared);
    props.onThreadChange(cleared);
    setThreadStatus(text.threadCleared);
  };

  const chooseOutfit = (next: Outfit) => {
    setOutfit(next);
    props.onOutfitChange(next);
  };

  const checkBalance = async () => {
    const trimmed = key.trim();
    if (!trimmed) return;
    const probe = await cloud.probeDeepSeekBalance(trimmed);
    if (probe.ok) {
      setBalance(`${probe.currency || "USD"} ${probe.totalBalance || "0"}`);
      setKeyError("");
    } else {
      setBalance("");
      setKeyError(probe.error || text.failed);
    }
  };

  const changeKey = (value: string) => {
    setKey(value);
    keyWrite.later(value);
  };

  const clearKey = () => {
    setKey("");
    setBalance("");
    setKeyError("");
    keyWrite.now("");
  };

  const skin = outfitSkin(outfit);
  const accessory = isOutfit(outfit) ? (outfit.accessory ?? "") : "";

  return (
    <section className="cloud-sync-card dorvo-v3-settings" aria-label={text.heading}>
      <div className="cloud-sync-heading dorvo-v3-heading">
        <img
          src={SKIN_PREVIEWS[skin] ?? SKIN_PREVIEWS.default}
          width={40}
          height={40}
          alt={text.mascotAlt}
        />
        <div>
          <h2>{text.heading}</h2>
          <p className="cloud-muted">{text.processedBy}</p>
        </div>
      </div>

      <div className="persona-fields">
        <input
          type="text"
          aria-label={text.callName}
          placeholder={text.callName}
          value={persona.callName ?? ""}
          onChange={(event) => edit({ callName: event.target.value }, true)}
        />
        <input
          type="text"
          aria-label={text.userTitle}
          placeholder={text.userTitle}
          value={persona.userTitle ?? ""}
          onChange={(event) => edit({ userTitle: event.target.value }, true)}
        />
        <select
          aria-label={text.autonomy}
          value={persona.autonomyMode}
          onChange={(event) =>
            edit({ autonomyMode: event.target.value as AssistantPersona["autonomyMode"] }, false)
          }
        >
          {AUTONOMY_MODES.map((mode) => (
            <option key={mode} value={mode}>
              {text.autonomyModes[mode]}
            </option>
          ))}
        </select>
      </div>

      <div className="traits-sliders">
        {STYLE_TRAITS.map((trait) => (
          <label key={trait} className="trait-row">
            <span>{text.traits[trait]}</span>
            <input
              type="range"
              min={0}
              max={100}
              value={persona.styleTraits[trait]}
              onChange={(event) =>
                edit(
                  {
                    styleTraits: { ...persona.styleTraits, [trait]: Number(event.target.value) },
                  },
                  true,
                )
              }
            />
            <output>{persona.styleTraits[trait]}</output>
          </label>
        ))}
      </div>

      <div className="persona-rules">
        <form className="persona-rule-form" onSubmit={addRule}>
          <input
            type="text"
            aria-label={text.addRule}
            placeholder={text.addRule}
            value={newRule}
            onChange={(event) => setNewRule(event.target.value)}
          />
          <PressButton type="submit">{text.add}</PressButton>
        </form>
        {persona.pinnedRules.length > 0 && (
          <ul className="persona-rule-list">
            {persona.pinnedRules.map((rule, index) => (
              <li key={`${index}:${rule}`} className="persona-rule">
                <span>{rule}</span>
                <PressButton
                  aria-label={text.removeRule(rule)}
                  onClick={() =>
                    edit({ pinnedRules: withoutRule(persona.pinnedRules, index) }, false)
                  }
                >
                  <X size={14} aria-hidden="true" />
                </PressButton>
              </li>
            ))}
          </ul>
        )}
      </div>

      {(thread.messages.length > 0 || threadStatus) && (
        <div className="cloud-actions">
          {thread.messages.length > 0 && (
            <PressButton onClick={clearThread}>
              {text.clearThread(thread.messages.length)}
            </PressButton>
          )}
          {threadStatus && (
            <p className="cloud-feedback" role="status">
              {threadStatus}
            </p>
          )}
        </div>
      )}

      <section className="outfit-selectors" aria-label={text.outfits}>
        <h3>{text.outfits}</h3>
        <div className="cloud-actions">
          <select
            aria-label={text.skin}
            value={skin}
            onChange={(event) => chooseOutfit(withSkin(outfit, event.target.value))}
          >
            {OUTFIT_SKINS.map((name) => (
              <option key={name} value={name}>
                {text.skins[name]}
              </option>
            ))}
          </select>
          <select
            aria-label={text.accessory}
            value={accessory}
            onChange={(event) => chooseOutfit(withAccessory(outfit, event.target.value || null))}
          >
            <option value="">{text.noAccessory}</option>
            {OUTFIT_ACCESSORIES.map((name) => (
              <option key={name} value={name}>
                {text.accessories[name]}
              </option>
            ))}
          </select>
        </div>
      </section>

      <section className="own-ai-key" aria-label={text.ownKey}>
        <h3>{text.ownKey}</h3>
        <div className="cloud-actions">
          <input
            type="password"
            aria-label={text.ownKey}
            placeholder={KEY_PLACEHOLDER}
            autoComplete="off"
            value={key}
            onChange={(event) => changeKey(event.target.value)}
          />
          <PressButton onClick={() => void checkBalance()}>{text.checkBalance}</PressButton>
          {key !== "" && <PressButton onClick={clearKey}>{text.clear}</PressButton>}
        </div>
        {balance && (
          <p className="cloud-feedback" role="status">
            {balance}
          </p>
        )}
        {keyError && (
          <p className="cloud-error" role="alert">
            {keyError}
          </p>
        )}
      </section>
    </section>
  );
}
