// The "Gender & period" card: today's status and phase, logging, forecast, history, switches.
import { useState } from "react";
import {
  type PeriodLog,
  type PeriodSettings,
  endPeriodOn,
  estimateCycle,
  logPeriodDay,
  normalizePeriodLog,
  normalizePeriodSettings,
  periodStatus,
  recentPeriodRecords,
} from "../../calendar/dayMath";
import { translate } from "../../shell/localisation";
import { dayKey } from "../../tasks/dates";
import type { Account } from "../../tasks/workspaceTypes";
import { logCustomDate } from "./customDate";
import {
  PERIOD_PHASE_KEYS,
  cycleOverrides,
  cyclePhase,
  forecastCycles,
  headlineText,
  periodHeadline,
} from "./forecast";

export interface PeriodCardProps {
  account: Account;
  locale: string;
  today?: string;
  /** Receives a change that is applied to the account as it is stored then. */
  onUpdateAccount: (change: (account: Account) => Account) => void;
}

const SWITCHES: [keyof PeriodSettings, string, string][] = [
  ["personalEnabled", "couple.periodSwitchPersonal", "Personal period tracker"],
  ["showOnCalendar", "couple.periodSwitchCalendar", "Show period on calendar"],
  ["predictionEnabled", "couple.periodSwitchPrediction", "Period predictions & phases"],
  [
    "showPredictedOnCalendar",
    "couple.periodSwitchCalendarPrediction",
    "Show predicted dates on calendar",
  ],
  ["ovulationEnabled", "couple.periodSwitchOvulation", "Ovulation & fertile window"],
  ["showOvulationOnCalendar", "couple.periodSwitchCalendarOvulation", "Show ovulation on calendar"],
  ["symptomsEnabled", "couple.periodSwitchSymptoms", "Flow, symptoms & notes"],
];

const GENDERS: [PeriodSettings["gender"], string, string][] = [
  ["female", "couple.genderFemale", "Female"],
  ["male", "couple.genderMale", "Male"],
  [null, "couple.genderUnset", "Not set"],
];

export function PeriodCard({
  account,
  locale,
  today = dayKey(),
  onUpdateAccount,
}: PeriodCardProps) {
  const zh = locale.startsWith("zh");
  const t = (key: string, fallback: string) => translate(locale, key, fallback);
  const settings = normalizePeriodSettings(account.periodSettings);
  const log = normalizePeriodLog(account.periodLog);
  const female = settings.gender === "female";
  const overrides = cycleOverrides(settings);
  const status = periodStatus(log, today, overrides ?? undefined);
  // The late limit of the status decides staleness for the whole card: a status of "none"
  // shows the start prompt and neither a phase nor a forecast.
  const current = status.kind !== "none";
  const phase =
    current && (settings.predictionEnabled || settings.ovulationEnabled)
      ? cyclePhase(log, today, overrides)
      : null;
  const forecast =
    current && settings.predictionEnabled ? forecastCycles(log, today, 3, overrides) : [];
  const estimate = estimateCycle(log, overrides ?? undefined);
  const [dateBox, setDateBox] = useState<string | null>(null);
  const [message, setMessage] = useState("");

  const updateLog = (change: (log: PeriodLog) => PeriodLog) =>
    onUpdateAccount((stored) => ({
      ...stored,
      periodLog: normalizePeriodLog(change(normalizePeriodLog(stored.periodLog))),
    }));
  const updateSettings = (change: Partial<PeriodSettings>) =>
    onUpdateAccount((stored) => ({
      ...stored,
      periodSettings: normalizePeriodSettings({
        ...normalizePeriodSettings(stored.periodSettings),
        ...change,
      }),
    }));
  const logDate = (kind: "start" | "end") => {
    const result = logCustomDate(log, kind, dateBox ?? "", today, overrides ?? undefined);
    if ("error" in result) {
      setMessage(
        result.error === "choose-past-date"
          ? zh
            ? "請選擇今天或以前的日期"
            : "Choose today or an earlier date"
          : zh
            ? "結束日需在最近一次經期開始後的 15 天內"
            : "End date must be within 15 days of the latest period start",
      );
      return;
    }
    const date = dateBox ?? "";
    updateLog((stored) => {
      const again = logCustomDate(stored, kind, date, today, overrides ?? undefined);
      return "log" in again ? again.log : stored;
    });
    setDateBox(null);
    setMessage("");
  };
  const headline = periodHeadline(status);
  const started = t("couple.periodStart", "My period started");
  const ended = t("couple.periodEnd", "My period ended");
  const another = zh ? "補記其他日期" : "Log another date";
  const short = (day: string) =>
    new Date(`${day}T12:00:00`).toLocaleDateString(locale, { month: "short", day: "numeric" });

  return (
    <section
      className="profile-card period-panel"
      aria-label={zh ? "性別與生理期" : "Gender & period"}
    >
      <h2 className="profile-card-heading">{zh ? "性別與生理期" : "Gender & period"}</h2>
      <div className="period-gender-row">
        <span>{t("couple.genderTitle", "Gender")}</span>
        <div className="period-segmented" role="radiogroup">
          {GENDERS.map(([gender, key, fallback]) => (
            <button
              key={String(gender)}
              type="button"
              role="radio"
              aria-checked={settings.gender === gender}
              className={`period-segmented-btn${settings.gender === gender ? " is-active" : ""}`}
              onClick={() => settings.gender !== gender && updateSettings({ gender })}
            >
              {t(key, fallback)}
            </button>
          ))}
        </div>
      </div>
      {female && !settings.personalEnabled && (
        <div className="period-paused-card">
          <p>{zh ? "生理期追蹤已關閉" : "Period tracking is paused"}</p>
          <button type="button" onClick={() => updateSettings({ personalEnabled: true })}>
            {zh ? "重新開啟" : "Turn back on"}
          </button>
        </div>
      )}
      {female && settings.personalEnabled && (
        <div className="period-body">
          {current ? (
            <div className="period-status-card">
              {headline && (
                <p className="period-status-headline">
                  {headlineText(headline, translate(locale, headline.key))}
                </p>
              )}
              {phase && (
                <>
                  <span className={`period-phase-badge is-${phase.phase}`}>
                    {t(PERIOD_PHASE_KEYS[phase.phase], PERIOD_PHASE_KEYS[phase.phase])}
                  </span>
                  <span>
                    {t("couple.periodPhaseCycleDay", "Cycle day {count}").replace(
                      "{count}",
                      String(phase.cycleDay),
                    )}
                  </span>
                </>
              )}
              <button
                type="button"
                onClick={() =>
                  status.kind === "period"
                    ? updateLog((stored) => endPeriodOn(stored, today))
                    : updateLog((stored) => logPeriodDay(stored, today, overrides ?? undefined))
                }
              >
                {status.kind === "period" ? ended : started}
              </button>
              <button type="button" onClick={() => setDateBox(today)}>
                {another}
              </button>
            </div>
          ) : (
            <div className="period-status-card is-empty">
              <p>{zh ? "開始記錄你的生理期" : "Start tracking your period"}</p>
              <button
                type="button"
                onClick={() =>
                  updateLog((stored) => logPeriodDay(stored, today, overrides ?? undefined))
                }
              >
                {started}
              </button>
              <button type="button" onClick={() => setDateBox(today)}>
                {another}
              </button>
            </div>
          )}
          {dateBox !== null && (
            <div className="period-custom-date">
              <input
                type="date"
                max={today}
                value={dateBox}
                onChange={(event) => setDateBox(event.target.value)}
              />
              <button type="button" onClick={() => logDate("start")}>
                {zh ? "記錄開始" : "Log start"}
              </button>
              {log.records.length > 0 && (
                <button type="button" onClick={() => logDate("end")}>
                  {zh ? "記錄結束" : "Log end"}
                </button>
              )}
              <button
                type="button"
                onClick={() => {
                  setDateBox(null);
                  setMessage("");
                }}
              >
                {zh ? "取消" : "Cancel"}
              </button>
              {message && <p role="alert">{message}</p>}
            </div>
          )}
          {log.records.length > 0 && (
            <div className="period-insights">
              <p>
                {zh
                  ? `平均週期 ${estimate.cycleDays} 天 · 平均經期 ${estimate.periodDays} 天`
                  : `Avg cycle ${estimate.cycleDays}d · Avg period ${estimate.periodDays}d`}
              </p>
              {forecast.length > 0 && (
                <div>
                  <h3>{t("couple.periodForecastTitle", "Period forecast")}</h3>
                  <ul>
                    {forecast.map((cycle) => (
                      <li key={cycle.periodStart}>
                        {short(cycle.periodStart)} – {short(cycle.periodEnd)}{" "}
                        {t("couple.periodCalPredicted", "Expected period")}
                      </li>
                    ))}
                  </ul>
                </div>
              )}
            </div>
          )}
          {log.records.length > 0 && (
            <div className="period-history-section">
              <h3>{t("couple.periodHistory", "History")}</h3>
              {recentPeriodRecords(log, 6).map((record) => (
                <div key={record.start} className="period-history-row">
                  {record.start}
                  {record.end ? ` – ${record.end}` : ` · ${t("couple.periodOngoing", "Ongoing")}`}
                </div>
              ))}
            </div>
          )}
        </div>
      )}
      {female && settings.personalEnabled && (
        <details className="period-settings-details">
          <summary>{zh ? "設定與開關" : "Settings & switches"}</summary>
          {SWITCHES.map(([member, key, fallback]) => {
            const disabled =
              (member === "showPredictedOnCalendar" &&
                !(settings.showOnCalendar && settings.predictionEnabled)) ||
              (member === "showOvulationOnCalendar" &&
                !(settings.showOnCalendar && settings.ovulationEnabled));
            return (
              <label key={member}>
                <input
                  type="checkbox"
                  checked={settings[member] === true}
                  disabled={disabled}
                  onChange={(event) => updateSettings({ [member]: event.target.checked })}
                />
                {t(key, fallback)}
              </label>
            );
          })}
        </details>
      )}
    </section>
  );
}
