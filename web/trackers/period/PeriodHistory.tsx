// The period history: the recent records, all of them on request, each selectable and
// deletable after a confirmation in its row.
import { useState } from "react";
import { dayKeyDistance, type PeriodRecord } from "../../calendar/dayMath";
import { chineseTextTag, translate } from "../../shell/localisation";
import { PERIOD_FLOW_KEYS, PERIOD_SYMPTOM_KEYS } from "./forecast";

const RECENT_ROWS = 6;

export interface PeriodHistoryProps {
  locale: string;
  records: readonly PeriodRecord[];
  selected: string | null;
  formatDate: (day: string) => string;
  onSelect: (start: string) => void;
  onDelete: (start: string) => void;
}

export function PeriodHistory(props: PeriodHistoryProps) {
  const { locale, records } = props;
  const isZh = locale.startsWith("zh");
  const zh = chineseTextTag(locale);
  const t = (key: string, fallback: string) => translate(locale, key, fallback);
  const [showAll, setShowAll] = useState(false);
  const [deleting, setDeleting] = useState<string | null>(null);
  const rows = showAll ? records : records.slice(0, RECENT_ROWS);

  const duration = (record: PeriodRecord) => {
    if (record.end === null) return t("couple.periodOngoing", "Ongoing");
    const days = dayKeyDistance(record.start, record.end) + 1;
    return days === 1
      ? t("couple.periodOneDay", "1 day")
      : t("couple.periodDaysValue", "{count} days").replace("{count}", String(days));
  };
  const summary = (record: PeriodRecord) =>
    [
      record.flow ? t(PERIOD_FLOW_KEYS[record.flow], record.flow) : "",
      (record.symptoms ?? []).map((symptom) => t(PERIOD_SYMPTOM_KEYS[symptom], symptom)).join(", "),
      record.note ?? "",
    ]
      .filter((part) => part !== "")
      .join(" · ");

  return (
    <div className="period-history-section">
      <h3>{t("couple.periodHistory", "History")}</h3>
      {rows.map((record) => {
        const date = props.formatDate(record.start);
        return (
          <div
            key={record.start}
            className={`period-history-row${record.start === props.selected ? " is-selected" : ""}`}
          >
            <button
              type="button"
              aria-pressed={record.start === props.selected}
              onClick={() => props.onSelect(record.start)}
            >
              <strong>{date}</strong> <span className="pill">{duration(record)}</span>
              {summary(record) && <span className="cloud-muted"> {summary(record)}</span>}
            </button>
            {deleting === record.start ? (
              <>
                <button
                  type="button"
                  onClick={() => {
                    setDeleting(null);
                    props.onDelete(record.start);
                  }}
                >
                  {isZh ? zh`確認刪除` : "Confirm delete"}
                </button>
                <button type="button" onClick={() => setDeleting(null)}>
                  {isZh ? zh`取消` : "Cancel"}
                </button>
              </>
            ) : (
              <button
                type="button"
                aria-label={`${isZh ? zh`刪除紀錄` : "Delete record"}: ${date}`}
                onClick={() => setDeleting(record.start)}
              >
                ×
              </button>
            )}
          </div>
        );
      })}
      {records.length > RECENT_ROWS && (
        <button type="button" onClick={() => setShowAll(!showAll)}>
          {showAll
            ? isZh
              ? zh`只顯示最近 6 筆`
              : "Show recent 6"
            : isZh
              ? zh`顯示全部（${records.length}）`
              : `Show all (${records.length})`}
        </button>
      )}
    </div>
  );
}
