// The expansion of rules compared with python-dateutil, an independent RFC 5545 implementation:
// fixtures/dateutil-expansions.json holds its days for the RFC's examples, yearly rules whose
// parts narrow one another and 300 random rules (scripts/expand-rules-dateutil.py writes it).
import { describe, expect, it } from "vitest";
import expansions from "./fixtures/dateutil-expansions.json";
import {
  nextOccurrenceDay,
  normalizeRecurrenceRule,
  occurrenceDays,
  ruleOccursOn,
  type RecurrenceRule,
} from "./recurrence";
import { civilOfDay, dayOfCivil } from "./ruleExpander";

interface Expansion {
  name: string;
  dtstart: string;
  rule: Record<string, unknown>;
  from: string;
  to: string;
  days: string[];
}

function allDayRuleSet({ dtstart, rule }: Expansion): RecurrenceRule {
  const ruleSet = normalizeRecurrenceRule({ version: 1, dtstart, allDay: true, rules: [rule] });
  if (!ruleSet) throw new Error(`invalid rule ${JSON.stringify(rule)}`);
  return ruleSet;
}

const cases = (expansions as Expansion[]).map((expansion) => ({
  ...expansion,
  label: `${expansion.name}: ${JSON.stringify(expansion.rule)} from ${expansion.dtstart}`,
}));

describe("expansion compared with dateutil", () => {
  it.each(cases)("$label", (expansion) => {
    const ruleSet = allDayRuleSet(expansion);
    expect(occurrenceDays(ruleSet, expansion.from, expansion.to)).toEqual(expansion.days);
    // A new rule set object: the search starts without anything cached by the listing.
    const fresh = allDayRuleSet(expansion);
    const next = nextOccurrenceDay(fresh, expansion.from);
    if (expansion.days.length > 0) {
      expect(next).toBe(expansion.days[0]);
      expect(ruleOccursOn(fresh, expansion.days[0])).toBe(true);
    } else if (next !== null) {
      expect(next > expansion.to).toBe(true);
    }
  });
});

describe("day numbers", () => {
  it("round-trips every day from the year 1000 to 9999 through the calendar date", () => {
    const first = dayOfCivil(1000, 1, 1);
    const last = dayOfCivil(9999, 12, 31);
    let previous = civilOfDay(first - 1);
    for (let day = first; day <= last; day += 1) {
      const date = civilOfDay(day);
      const sameMonth = date.year === previous.year && date.month === previous.month;
      const nextMonth =
        date.day === 1 &&
        (date.month === previous.month + 1
          ? date.year === previous.year
          : date.month === 1 && previous.month === 12 && date.year === previous.year + 1);
      if (!(sameMonth ? date.day === previous.day + 1 : nextMonth)) {
        throw new Error(`day ${day} is ${JSON.stringify(date)} after ${JSON.stringify(previous)}`);
      }
      previous = date;
    }
    expect(civilOfDay(0)).toEqual({ year: 1970, month: 1, day: 1 });
    expect(dayOfCivil(2026, 3, 1)).toBe(Date.UTC(2026, 2, 1) / 86_400_000);
    expect(dayOfCivil(1000, 1, 1)).toBe(Date.UTC(1000, 0, 1) / 86_400_000);
    expect(last).toBe(Date.UTC(9999, 11, 31) / 86_400_000);
  });
});
