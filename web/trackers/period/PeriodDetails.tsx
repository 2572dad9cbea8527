// The details of the selected period record: flow and symptom chips and the note with its
// draft, counter, save and clear.
import {
  PERIOD_FLOWS,
  PERIOD_SYMPTOMS,
  type PeriodRecord,
  type PeriodRecordChange,
} from "../../calendar/dayMath";
import { chineseTextTag, translate } from "../../shell/localisation";
import { PERIOD_FLOW_KEYS, PERIOD_SYMPTOM_KEYS } from "./forecast";

/** The longest note, in characters (code points). */
export const PERIOD_NOTE_LIMIT = 120;

export interface PeriodDetailsProps {
  locale: string;
  record: PeriodRecord;
  /** The record's start date as shown. */
  date: string;
  /** The unsaved note, or null when the stored note is shown. */
  draft: string | null;
  saved: boolean;
  onDraft: (text: string) => void;
  onChange: (change: PeriodRecordChange) => void;
  onSaveNote: (text: string) => void;
}

export function PeriodDetails(props: PeriodDetailsProps) {
  const { locale, record } = props;
  const isZh = locale.startsWith("zh");
  const zh = chineseTextTag(locale);
  const t = (key: string, fallback: string) => translate(locale, key, fallback);
  const stored = record.note ?? "";
  const note = props.draft ?? stored;
  const symptoms = record.symptoms ?? [];

  return (
    <div className="period-details-card">
      <h3>{t("couple.periodDetailsTitle", "Cycle details")}</h3>
      <p className="cloud-muted">
        {isZh ? zh`正在檢視 ${props.date} 紀錄` : `Viewing ${props.date}`}
      </p>
      <div className="period-chip-group">
        <span>{t("couple.periodFlowLabel", "Flow")}</span>
        {PERIOD_FLOWS.map((flow) => (
          <button
            key={flow}
            type="button"
            aria-pressed={record.flow === flow}
            className={`period-chip${record.flow === flow ? " is-selected" : ""}`}
            onClick={() => props.onChange({ flow: record.flow === flow ? null : flow })}
          >
            {t(PERIOD_FLOW_KEYS[flow], flow)}
          </button>
        ))}
      </div>
      <div className="period-chip-group">
        <span>{t("couple.periodSymptomsLabel", "Symptoms")}</span>
        {PERIOD_SYMPTOMS.map((symptom) => {
          const chosen = symptoms.includes(symptom);
          return (
            <button
              key={symptom}
              type="button"
              aria-pressed={chosen}
              className={`period-chip${chosen ? " is-selected" : ""}`}
              onClick={() =>
                props.onChange({
                  symptoms: chosen
                    ? symptoms.filter((item) => item !== symptom)
                    : [...symptoms, symptom],
                })
              }
            >
              {t(PERIOD_SYMPTOM_KEYS[symptom], symptom)}
            </button>
          );
        })}
      </div>
      <div className="period-note-box">
        <label>
          {isZh ? zh`備註` : "Note"}
          <textarea
            rows={2}
            value={note}
            placeholder={t("couple.periodNotePlaceholder", "Add a note")}
            onChange={(event) =>
              props.onDraft(Array.from(event.target.value).slice(0, PERIOD_NOTE_LIMIT).join(""))
            }
          />
        </label>
        <span className="cloud-muted">
          {Array.from(note).length}/{PERIOD_NOTE_LIMIT}
        </span>
        <button type="button" disabled={note === stored} onClick={() => props.onSaveNote(note)}>
          {t("couple.periodNoteSave", "Save note")}
        </button>
        {(note !== "" || stored !== "") && (
          <button type="button" onClick={() => props.onSaveNote("")}>
            {isZh ? zh`清除備註` : "Clear note"}
          </button>
        )}
        {props.saved && <span role="status">{isZh ? zh`備註已儲存 ✓` : "Note saved ✓"}</span>}
      </div>
    </div>
  );
}
