// The form of a simple repeat rule: interval and unit, start day, weekdays, months, month
// days or one weekday pattern, and the end by date or by count.
import { useEffect, useId, useState } from "react";
import type { Frequency, RecurrenceRule, RuleItem } from "../../calendar/recurrenceRule";
import type { TaskCopy } from "../copy/buildTaskCopy";
import {
  MAX_INTERVAL,
  NEW_COUNT,
  REPEAT_COUNT_LIMIT,
  REPEAT_FREQUENCIES,
  REPEAT_ORDINALS,
  WEEKDAY_GROUPS,
  changeRuleFrequency,
  groupName,
  patchFirstRule,
  ruleStartParts,
  ruleSummaryLines,
  setRuleStartDate,
  shortMonthNames,
  toggleSortedNumber,
  untilInputValue,
  weekdayGroupOf,
  type WeekdayGroup,
} from "./repeatRules";
import { DateField } from "../../shell/components/dateFields";

export interface CustomRepeatEditorProps {
  value: RecurrenceRule;
  copy: TaskCopy;
  locale: string;
  disabled?: boolean;
  onChange(rule: RecurrenceRule): void;
  onInputError(message: string): void;
}

function rangeMessage(copy: TaskCopy, max: number): string {
  return copy.customNumberRange.replace("{max}", String(max));
}

/** Whether a typed text is a whole number from 1 to max. */
export function validWholeNumber(text: string, max: number): boolean {
  return /^\d+$/.test(text) && Number(text) >= 1 && Number(text) <= max;
}

interface BoundedNumberInputProps {
  label: string;
  value: number;
  max: number;
  disabled?: boolean;
  message: string;
  onValid(value: number): void;
  onValidity(valid: boolean): void;
}

function BoundedNumberInput(props: BoundedNumberInputProps) {
  const { label, value, max, disabled, message, onValid, onValidity } = props;
  const [text, setText] = useState(String(value));
  const errorId = useId();
  useEffect(() => {
    setText(String(value));
    onValidity(true);
    // The stored value changed from outside: the typed text follows it.
  }, [value]);
  const valid = validWholeNumber(text, max);
  return (
    <label className="tw-field">
      <span>{label}</span>
      <input
        type="text"
        inputMode="numeric"
        value={text}
        disabled={disabled}
        aria-invalid={!valid}
        aria-describedby={valid ? undefined : errorId}
        onChange={(event) => {
          const next = event.target.value;
          setText(next);
          const ok = validWholeNumber(next, max);
          onValidity(ok);
          if (ok) onValid(Number(next));
        }}
      />
      {!valid && (
        <span id={errorId} className="tw-field-error">
          {message}
        </span>
      )}
    </label>
  );
}

function without(item: RuleItem, ...keys: (keyof RuleItem)[]): RuleItem {
  const next = { ...item };
  for (const key of keys) delete next[key];
  return next;
}

const UNIT_KEYS: Record<Frequency, keyof TaskCopy> = {
  daily: "customDays",
  weekly: "customWeeks",
  monthly: "customMonths",
  yearly: "customYears",
};

export function CustomRepeatEditor(props: CustomRepeatEditorProps) {
  const { value: rule, copy, locale, disabled, onChange, onInputError } = props;
  const [intervalValid, setIntervalValid] = useState(true);
  const [countValid, setCountValid] = useState(true);
  const item = rule.rules[0];
  const start = ruleStartParts(rule);
  const ids = useId();

  useEffect(() => {
    onInputError(
      !intervalValid
        ? rangeMessage(copy, MAX_INTERVAL)
        : !countValid
          ? rangeMessage(copy, REPEAT_COUNT_LIMIT)
          : "",
    );
  }, [intervalValid, countValid, copy, onInputError]);
  useEffect(() => () => onInputError(""), [onInputError]);

  const patch = (change: (item: RuleItem) => RuleItem) => onChange(patchFirstRule(rule, change));

  const weekdays = item.byWeekday ?? [];
  const selectedDays = weekdays.length > 0 ? weekdays.map((entry) => entry.day) : [start.weekday];
  const months = item.byMonth && item.byMonth.length > 0 ? item.byMonth : [start.month];
  const monthDays = item.byMonthDay && item.byMonthDay.length > 0 ? item.byMonthDay : [start.day];
  const byPattern = weekdays.length > 0;
  const group = weekdayGroupOf(item);
  const ordinal = item.bySetPosition?.[0] ?? weekdays[0]?.ordinal ?? 1;
  const dayChoice = group ?? String(weekdays[0]?.day ?? start.weekday);
  const endChoice =
    item.count !== undefined ? "count" : item.until !== undefined ? "until" : "never";
  const startDay = rule.dtstart.slice(0, 10);
  const monthNames = shortMonthNames(locale);

  const chooseDayPattern = (choice: string, nextOrdinal: number) => {
    if (choice in WEEKDAY_GROUPS) {
      const days = WEEKDAY_GROUPS[choice as WeekdayGroup];
      patch((current) => ({
        ...without(current, "byMonthDay"),
        byWeekday: days.map((day) => ({ day })),
        bySetPosition: [nextOrdinal],
      }));
    } else {
      patch((current) => ({
        ...without(current, "byMonthDay", "bySetPosition"),
        byWeekday: [{ day: Number(choice), ordinal: nextOrdinal }],
      }));
    }
  };

  return (
    <div className="tw-custom-repeat">
      <div className="tw-custom-summary" aria-live="polite">
        {ruleSummaryLines(rule, copy, locale).map((line, index) => (
          <p key={index}>{line}</p>
        ))}
        <p className="tw-hint">
          {rule.timeZone
            ? copy.customSourceZone.replace("{zone}", rule.timeZone)
            : copy.customDeviceZone}
        </p>
      </div>
      <div className="tw-field-row">
        <BoundedNumberInput
          label={copy.customInterval}
          value={item.interval}
          max={MAX_INTERVAL}
          disabled={disabled}
          message={rangeMessage(copy, MAX_INTERVAL)}
          onValid={(interval) => patch((current) => ({ ...current, interval }))}
          onValidity={setIntervalValid}
        />
        <label className="tw-field">
          <span>{copy.customUnit}</span>
          <select
            value={item.frequency}
            disabled={disabled}
            onChange={(event) =>
              patch((current) =>
                changeRuleFrequency(current, event.target.value as Frequency, start),
              )
            }
          >
            {REPEAT_FREQUENCIES.map((frequency) => (
              <option key={frequency} value={frequency}>
                {copy[UNIT_KEYS[frequency]] as string}
              </option>
            ))}
          </select>
        </label>
        <label className="tw-field">
          <span>{copy.repeatStart}</span>
          <DateField
            locale={locale}
            value={startDay}
            disabled={disabled}
            onChange={(value) => onChange(setRuleStartDate(rule, value))}
          />
        </label>
      </div>

      {item.frequency === "weekly" && (
        <div className="tw-toggle-row" role="group" aria-label={copy.customOnDay}>
          {copy.weekdayNames.map((name, day) => (
            <button
              key={day}
              type="button"
              aria-pressed={selectedDays.includes(day)}
              disabled={disabled}
              onClick={() =>
                patch((current) => ({
                  ...current,
                  byWeekday: toggleSortedNumber(selectedDays, day).map((entry) => ({
                    day: entry,
                  })),
                }))
              }
            >
              {name}
            </button>
          ))}
        </div>
      )}

      {item.frequency === "yearly" && (
        <div className="tw-toggle-row" role="group" aria-label={copy.yearMonth}>
          {monthNames.map((name, index) => (
            <button
              key={index}
              type="button"
              aria-pressed={months.includes(index + 1)}
              disabled={disabled}
              onClick={() =>
                patch((current) => ({
                  ...current,
                  byMonth: toggleSortedNumber(months, index + 1),
                }))
              }
            >
              {name}
            </button>
          ))}
        </div>
      )}

      {(item.frequency === "monthly" || item.frequency === "yearly") && (
        <>
          <fieldset className="tw-choice" disabled={disabled}>
            <legend>{copy.customMonthlyBy}</legend>
            <label>
              <input
                type="radio"
                name={`${ids}-by`}
                checked={!byPattern}
                onChange={() =>
                  patch((current) => ({
                    ...without(current, "byWeekday", "bySetPosition"),
                    byMonthDay: [start.day],
                  }))
                }
              />
              {copy.customDates}
            </label>
            <label>
              <input
                type="radio"
                name={`${ids}-by`}
                checked={byPattern}
                onChange={() =>
                  patch((current) => ({
                    ...without(current, "byMonthDay", "bySetPosition"),
                    byWeekday: [{ day: start.weekday, ordinal: 1 }],
                  }))
                }
              />
              {copy.customWeekPattern}
            </label>
          </fieldset>
          {!byPattern ? (
            <div className="tw-toggle-row tw-month-days" role="group" aria-label={copy.customDates}>
              {[...Array.from({ length: 31 }, (_, index) => index + 1), -1].map((day) => (
                <button
                  key={day}
                  type="button"
                  aria-pressed={monthDays.includes(day)}
                  disabled={disabled}
                  onClick={() =>
                    patch((current) => ({
                      ...current,
                      byMonthDay: toggleSortedNumber(monthDays, day),
                    }))
                  }
                >
                  {day === -1 ? copy.customLastDay : day}
                </button>
              ))}
            </div>
          ) : (
            <div className="tw-field-row">
              <label className="tw-field">
                <span>{copy.customOrdinal}</span>
                <select
                  value={ordinal}
                  disabled={disabled}
                  onChange={(event) => chooseDayPattern(dayChoice, Number(event.target.value))}
                >
                  {REPEAT_ORDINALS.map((value) => (
                    <option key={value} value={value}>
                      {value === -1 ? copy.customLast : value}
                    </option>
                  ))}
                </select>
              </label>
              <label className="tw-field">
                <span>{copy.customOnDay}</span>
                <select
                  value={dayChoice}
                  disabled={disabled}
                  onChange={(event) => chooseDayPattern(event.target.value, ordinal)}
                >
                  {copy.weekdayNames.map((name, day) => (
                    <option key={day} value={String(day)}>
                      {name}
                    </option>
                  ))}
                  {(Object.keys(WEEKDAY_GROUPS) as WeekdayGroup[]).map((key) => (
                    <option key={key} value={key}>
                      {groupName(key, copy)}
                    </option>
                  ))}
                </select>
              </label>
            </div>
          )}
          <p className="tw-hint">{copy.recurrenceHint}</p>
        </>
      )}

      <fieldset className="tw-choice" disabled={disabled}>
        <legend>{copy.customEnds}</legend>
        <label>
          <input
            type="radio"
            name={`${ids}-end`}
            checked={endChoice === "never"}
            onChange={() => {
              setCountValid(true);
              patch((current) => without(current, "until", "count"));
            }}
          />
          {copy.repeatForever}
        </label>
        <label>
          <input
            type="radio"
            name={`${ids}-end`}
            checked={endChoice === "until"}
            onChange={() => {
              setCountValid(true);
              patch((current) => ({ ...without(current, "count"), until: startDay }));
            }}
          />
          {copy.repeatEnd}
        </label>
        <label>
          <input
            type="radio"
            name={`${ids}-end`}
            checked={endChoice === "count"}
            onChange={() =>
              patch((current) => ({ ...without(current, "until"), count: NEW_COUNT }))
            }
          />
          {copy.customCountLabel}
        </label>
      </fieldset>
      {endChoice === "until" && (
        <label className="tw-field">
          <span>{copy.repeatEnd}</span>
          <DateField
            locale={locale}
            min={startDay}
            value={untilInputValue(rule)}
            disabled={disabled}
            onChange={(value) => {
              const until = value;
              if (until) patch((current) => ({ ...without(current, "count"), until }));
            }}
          />
        </label>
      )}
      {endChoice === "count" && (
        <BoundedNumberInput
          label={copy.customCountLabel}
          value={item.count ?? NEW_COUNT}
          max={REPEAT_COUNT_LIMIT}
          disabled={disabled}
          message={rangeMessage(copy, REPEAT_COUNT_LIMIT)}
          onValid={(count) => patch((current) => ({ ...without(current, "until"), count }))}
          onValidity={setCountValid}
        />
      )}
    </div>
  );
}
