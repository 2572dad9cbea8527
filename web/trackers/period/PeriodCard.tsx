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
  removePeriodRecord,
  updatePeriodRecord,
  type PeriodRecordChange,
} from "../../calendar/dayMath";
import { chineseTextTag, translate } from "../../shell/localisation";
import { dayKey } from "../../tasks/dates";
import type { Account } from "../../tasks/workspaceTypes";
import { formatShortDate, logCustomDate } from "./customDate";
import {
  PERIOD_PHASE_KEYS,
  cycleOverrides,
  cyclePhase,
  cycleStatistics,
  forecastCycles,
  headlineText,
  periodHeadline,
} from "./forecast";
import { PeriodDetails } from "./PeriodDetails";
import { PeriodHistory } from "./PeriodHistory";
import { PeriodSteppers } from "./PeriodSteppers";
import { useGenderSync, type GenderCallbacks } from "./useGenderSync";
import "./period.css";
import { DateField } from "../../shell/components/dateFields";

export interface PeriodCardProps extends GenderCallbacks {
  account: Account;
  locale: string;
  today?: string;
  /** Receives a change that is applied to the account as it is stored then. */
  onUpdateAccount: (change: (account: Account) => Account) => void;
  /** Asks the user; without it the card goes ahead. */
  confirm?: (message: string) => boolean | Promise<boolean>;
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
  confirm,
  ...genderCallbacks
}: PeriodCardProps) {
  const isZh = locale.startsWith("zh");
  const zh = chineseTextTag(locale);
  const t = (key: string, fallback: string) => translate(locale, key, fallback);
  const settings = normalizePeriodSettings(account.periodSettings);
  const log = normalizePeriodLog(account.periodLog);
  const female = settings.gender === "female";
  const tracking = female && settings.personalEnabled;
  const overrides = cycleOverrides(settings);
  const status = periodStatus(log, today, overrides ?? undefined);
  // A status of "none" shows the start prompt; the phase and the forecast have their own
  // staleness limit, so the insights keep them for longer.
  const current = status.kind !== "none";
  const phase =
    settings.predictionEnabled || settings.ovulationEnabled
      ? cyclePhase(log, today, overrides)
      : null;
  const forecast = settings.predictionEnabled ? forecastCycles(log, today, 3, overrides) : [];
  const estimate = estimateCycle(log, overrides ?? undefined);
  const statistics = settings.predictionEnabled ? cycleStatistics(log, overrides) : null;
  const history = recentPeriodRecords(log, 36);
  const genderSync = useGenderSync(genderCallbacks, settings.gender, onUpdateAccount);
  const [dateBox, setDateBox] = useState<string | null>(null);
  const [message, setMessage] = useState("");
  const [chosen, setChosen] = useState<string | null>(null);
  const [drafts, setDrafts] = useState<Record<string, string>>({});
  const [noteSaved, setNoteSaved] = useState(false);
  const [showPast, setShowPast] = useState(false);
  const selected = history.find((record) => record.start === chosen) ?? history[0] ?? null;
  const hasDraft = (start: string) => Object.hasOwn(drafts, start);
  const unsaved =
    selected !== null &&
    hasDraft(selected.start) &&
    drafts[selected.start] !== (selected.note ?? "");

  const selectRecord = async (start: string) => {
    if (selected && start === selected.start) return;
    if (unsaved && confirm) {
      const question = isZh
        ? zh`目前的備註尚未儲存，確定要切換到其他紀錄嗎？`
        : "Your note has unsaved changes. Switch to another record anyway?";
      if (!(await confirm(question))) return;
    }
    setChosen(start);
    setNoteSaved(false);
  };
  const dropDraft = (start: string) =>
    setDrafts((current) => {
      if (!Object.hasOwn(current, start)) return current;
      const { [start]: _, ...rest } = current;
      return rest;
    });
  const changeRecord = (start: string, change: PeriodRecordChange) =>
    onUpdateAccount((stored) => ({
      ...stored,
      periodLog: normalizePeriodLog(
        updatePeriodRecord(normalizePeriodLog(stored.periodLog), start, change),
      ),
    }));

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
          ? isZh
            ? zh`請選擇今天或以前的日期`
            : "Choose today or an earlier date"
          : isZh
            ? zh`結束日需在最近一次經期開始後的 15 天內`
            : "End date must be within 15 days of the latest period start",
      );
      return;
    }
    const date = dateBox ?? "";
    updateLog((stored) => {
      const again = logCustomDate(stored, kind, date, today, overrides ?? undefined);
      return "log" in again ? again.log : stored;
    });
    if (kind === "start") {
      const holder = result.log.records.find(
        (record) => record.start <= date && (record.end === null || record.end >= date),
      );
      setChosen(holder?.start ?? null);
    }
    setDateBox(null);
    setMessage("");
  };
  const startToday = () => {
    updateLog((stored) => logPeriodDay(stored, today, overrides ?? undefined));
    setChosen(null);
  };
  const headline = periodHeadline(status);
  const started = t("couple.periodStart", "My period started");
  const ended = t("couple.periodEnd", "My period ended");
  const another = isZh ? zh`補記其他日期` : "Log another date";
  const short = (day: string, withYear = false) => formatShortDate(day, locale, withYear);

  return (
    <section
      className="profile-card period-panel"
      aria-label={isZh ? zh`性別與生理期` : "Gender & period"}
    >
      <h2 className="profile-card-heading">{isZh ? zh`性別與生理期` : "Gender & period"}</h2>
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
              onClick={() => genderSync.choose(gender, (next) => updateSettings({ gender: next }))}
            >
              {t(key, fallback)}
            </button>
          ))}
        </div>
        {genderSync.working && (
          <span className="cloud-muted" role="status">
            {isZh ? zh`處理中…` : "Working…"}
          </span>
        )}
      </div>
      {genderSync.failed && (
        <p className="cloud-error" role="alert">
          {isZh ? zh`性別已保存在本機，但雲端同步失敗。` : "Saved locally, but cloud sync failed."}{" "}
          <button type="button" disabled={genderSync.working} onClick={genderSync.retry}>
            {isZh ? zh`重試` : "Retry"}
          </button>
        </p>
      )}
      {female && !settings.personalEnabled && (
        <div className="period-paused-card">
          <p>{isZh ? zh`生理期追蹤已關閉` : "Period tracking is paused"}</p>
          <button type="button" onClick={() => updateSettings({ personalEnabled: true })}>
            {isZh ? zh`重新開啟` : "Turn back on"}
          </button>
        </div>
      )}
      {!female && log.records.length > 0 && (
        <div className="period-nonfemale-note">
          <button type="button" aria-expanded={showPast} onClick={() => setShowPast(!showPast)}>
            {showPast
              ? isZh
                ? zh`收合既有紀錄`
                : "Hide past records"
              : isZh
                ? zh`檢視既有紀錄`
                : "View past records"}{" "}
            ({log.records.length})
          </button>
        </div>
      )}
      {(tracking || (!female && showPast && log.records.length > 0)) && (
        <div className="period-body">
          {!tracking ? null : current ? (
            <div className="period-status-card">
              {headline && (
                <p className="period-status-headline">
                  {headlineText(headline, translate(locale, headline.key))}
                </p>
              )}
              {phase && (
                <>
                  <span className={`period-phase-badge is-${phase.phase}`}>
                    {t(PERIOD_PHASE_KEYS[phase.phase], phase.phase)}
                  </span>
                  <span>
                    {t("couple.periodPhaseCycleDay", "Cycle day {count}").replace(
                      "{count}",
                      String(phase.cycleDay),
                    )}
                  </span>
                  <div className="period-phase-track">
                    <div
                      className={`period-phase-fill is-${phase.phase}`}
                      style={{
                        width: `${Math.min(100, Math.max(6, Math.round((phase.cycleDay / Math.max(1, phase.cycleDays)) * 100)))}%`,
                      }}
                    />
                  </div>
                </>
              )}
              <button
                type="button"
                onClick={() =>
                  status.kind === "period"
                    ? updateLog((stored) => endPeriodOn(stored, today))
                    : startToday()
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
              <p>{isZh ? zh`開始記錄你的生理期` : "Start tracking your period"}</p>
              <button type="button" onClick={startToday}>
                {started}
              </button>
              <button type="button" onClick={() => setDateBox(today)}>
                {another}
              </button>
            </div>
          )}
          {tracking && dateBox !== null && (
            <div className="period-custom-date">
              <DateField
                locale={locale}
                max={today}
                value={dateBox}
                onChange={(value) => setDateBox(value)}
              />
              <button type="button" onClick={() => logDate("start")}>
                {isZh ? zh`記錄開始` : "Log start"}
              </button>
              {log.records.length > 0 && (
                <button type="button" onClick={() => logDate("end")}>
                  {isZh ? zh`記錄結束` : "Log end"}
                </button>
              )}
              <button
                type="button"
                onClick={() => {
                  setDateBox(null);
                  setMessage("");
                }}
              >
                {isZh ? zh`取消` : "Cancel"}
              </button>
              {message && <p role="alert">{message}</p>}
            </div>
          )}
          {tracking && log.records.length > 0 && (
            <div className="period-insights">
              <p>
                {isZh
                  ? zh`平均週期 ${estimate.cycleDays} 天 · 平均經期 ${estimate.periodDays} 天`
                  : `Avg cycle ${estimate.cycleDays}d · Avg period ${estimate.periodDays}d`}
                {statistics?.minCycle != null &&
                  statistics.maxCycle != null &&
                  ` · ${t("couple.periodRegularity", "Cycle range: {min}–{max} days")
                    .replace("{min}", String(statistics.minCycle))
                    .replace("{max}", String(statistics.maxCycle))}`}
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
              {settings.ovulationEnabled && phase && (
                <div>
                  <h3>{t("couple.periodOvulationTitle", "Ovulation & fertile window")}</h3>
                  <p>
                    {t("couple.periodOvulationDay", "Est. ovulation")}: {short(phase.ovulationDay)}{" "}
                    · {t("couple.periodFertileWindow", "Fertile window")}:{" "}
                    {short(phase.fertileStart)} – {short(phase.fertileEnd)}
                  </p>
                </div>
              )}
            </div>
          )}
          {tracking && settings.symptomsEnabled && selected && (
            <PeriodDetails
              locale={locale}
              record={selected}
              date={short(selected.start)}
              draft={hasDraft(selected.start) ? drafts[selected.start] : null}
              saved={noteSaved}
              onDraft={(text) => {
                setDrafts((current) => ({ ...current, [selected.start]: text }));
                setNoteSaved(false);
              }}
              onChange={(change) => changeRecord(selected.start, change)}
              onSaveNote={(text) => {
                changeRecord(selected.start, { note: text });
                dropDraft(selected.start);
                setNoteSaved(text !== "");
              }}
            />
          )}
          {log.records.length > 0 && (
            <PeriodHistory
              locale={locale}
              records={history}
              selected={selected?.start ?? null}
              formatDate={(day) => short(day, true)}
              onSelect={(start) => void selectRecord(start)}
              onDelete={(start) => {
                updateLog((stored) => removePeriodRecord(stored, start));
                dropDraft(start);
                if (selected?.start === start) setChosen(null);
              }}
            />
          )}
        </div>
      )}
      {female && settings.personalEnabled && (
        <details className="period-settings-details">
          <summary>{isZh ? zh`設定與開關` : "Settings & switches"}</summary>
          {SWITCHES.map(([member, key, fallback]) => {
            const disabled =
              (member === "showPredictedOnCalendar" &&
                !(settings.showOnCalendar && settings.predictionEnabled)) ||
              (member === "showOvulationOnCalendar" &&
                !(settings.showOnCalendar && settings.ovulationEnabled));
            return (
              <label key={member} className="period-switch">
                {t(key, fallback)}
                <input
                  type="checkbox"
                  className="workspace-toggle"
                  checked={settings[member] === true}
                  disabled={disabled}
                  onChange={(event) => updateSettings({ [member]: event.target.checked })}
                />
              </label>
            );
          })}
          <PeriodSteppers
            locale={locale}
            settings={settings}
            estimate={estimate}
            onChange={updateSettings}
          />
        </details>
      )}
    </section>
  );
}
