// Expands 500 recurring tasks over a six-week calendar window through the calendar module: a
// mix with long counted series, timed from the first call in the process, and a mix without
// them compared with the expander library rrule used directly. Prints figures; asserts nothing
// about time. The process runs in Europe/Berlin (vitest.bench.config.ts).
import { RRule, type Options as RRuleOptions, type Weekday } from "rrule";
import { expect, test } from "vitest";
import {
  normalizeRecurrenceRule,
  occurrenceDays,
  type RecurrenceRule,
  type RuleItem,
} from "../web/calendar/recurrence";

const TASKS = 500;
const RUNS = 5;
const WINDOW_FROM = "2026-03-02";
const WINDOW_TO = "2026-04-12";
const ZONES = [
  "Asia/Shanghai",
  "Europe/Berlin",
  "America/New_York",
  "Asia/Taipei",
  "Europe/London",
];

/** A small seeded generator, so every run expands the same rules. */
function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state + 0x6d2b79f5) | 0;
    let mixed = Math.imul(state ^ (state >>> 15), 1 | state);
    mixed = (mixed + Math.imul(mixed ^ (mixed >>> 7), 61 | mixed)) ^ mixed;
    return ((mixed ^ (mixed >>> 14)) >>> 0) / 4_294_967_296;
  };
}

/** Rule sets as people make them: daily habits, weekly meetings, monthly bills, birthdays. */
function realisticRuleSets(): unknown[] {
  const next = random(20_260_301);
  const pick = <T>(items: readonly T[]): T => items[Math.floor(next() * items.length)];
  const sets: unknown[] = [];
  for (let i = 0; i < TASKS; i += 1) {
    const allDay = next() < 0.3;
    const start = new Date(Date.UTC(2024, 0, 1) + Math.floor(next() * 800) * 86_400_000);
    const day = start.toISOString().slice(0, 10);
    const time = `T${String(7 + Math.floor(next() * 14)).padStart(2, "0")}:${pick(["00", "15", "30", "45"])}:00`;
    const kind = next();
    let rule: Record<string, unknown>;
    if (kind < 0.3) {
      rule = { frequency: "daily", interval: pick([1, 1, 1, 2, 3]) };
      if (next() < 0.2) rule.chinaDays = "workday";
    } else if (kind < 0.65) {
      const days = [...new Set([pick([1, 2, 3, 4, 5]), pick([1, 2, 3, 4, 5, 6, 0])])].sort();
      rule = {
        frequency: "weekly",
        interval: pick([1, 1, 1, 2]),
        byWeekday: days.map((d) => ({ day: d })),
      };
    } else if (kind < 0.85) {
      rule =
        next() < 0.6
          ? { frequency: "monthly", interval: 1, byMonthDay: [pick([1, 5, 10, 15, 25, -1])] }
          : {
              frequency: "monthly",
              interval: 1,
              byWeekday: [{ day: pick([1, 5]), ordinal: pick([1, 2, -1]) }],
            };
    } else {
      rule = { frequency: "yearly", interval: 1 };
    }
    const end = next();
    if (end < 0.15) rule.count = pick([10, 30, 100, 400]);
    else if (end < 0.25) rule.until = "2026-12-31";
    sets.push({
      version: 1,
      dtstart: allDay ? day : day + time,
      ...(allDay && { allDay: true }),
      ...(i % 3 === 0 && { timeZone: pick(ZONES) }),
      rules: [rule],
    });
  }
  return sets;
}

/** Like realisticRuleSets, with series that started years ago and end after a count. */
function countedRuleSets(): unknown[] {
  const next = random(20_061_001);
  const pick = <T>(items: readonly T[]): T => items[Math.floor(next() * items.length)];
  const sets: unknown[] = [
    // The longest walk: a daily habit of 5,000 days from 2006 in a named zone.
    {
      version: 1,
      dtstart: "2006-01-02T07:30:00",
      timeZone: "Europe/Berlin",
      rules: [{ frequency: "daily", interval: 1, count: 5000 }],
    },
  ];
  for (let i = 1; i < TASKS; i += 1) {
    const allDay = next() < 0.3;
    const start = new Date(Date.UTC(2006, 0, 1) + Math.floor(next() * 7300) * 86_400_000);
    const day = start.toISOString().slice(0, 10);
    const time = `T${String(7 + Math.floor(next() * 14)).padStart(2, "0")}:${pick(["00", "30"])}:00`;
    const kind = next();
    const rule: Record<string, unknown> =
      kind < 0.35
        ? { frequency: "daily", interval: pick([1, 1, 2]) }
        : kind < 0.7
          ? { frequency: "weekly", interval: 1, byWeekday: [{ day: pick([1, 2, 3, 4, 5]) }] }
          : kind < 0.9
            ? { frequency: "monthly", interval: 1, byMonthDay: [pick([1, 15, -1])] }
            : { frequency: "yearly", interval: 1 };
    if (next() < 0.2 && rule.frequency === "daily") rule.chinaDays = "workday";
    if (next() < 0.21) rule.count = pick([10, 100, 500, 1000, 2000, 5000]);
    sets.push({
      version: 1,
      dtstart: allDay ? day : day + time,
      ...(allDay && { allDay: true }),
      ...(i % 3 === 0 && { timeZone: pick(ZONES) }),
      rules: [rule],
    });
  }
  return sets;
}

const RRULE_DAYS: Weekday[] = [
  RRule.SU,
  RRule.MO,
  RRule.TU,
  RRule.WE,
  RRule.TH,
  RRule.FR,
  RRule.SA,
];
const RRULE_FREQUENCIES = {
  daily: RRule.DAILY,
  weekly: RRule.WEEKLY,
  monthly: RRule.MONTHLY,
  yearly: RRule.YEARLY,
};

/** The same rule for rrule: floating wall times as UTC dates, a named zone as its TZID. */
function rruleOf(ruleSet: RecurrenceRule, rule: RuleItem): RRule {
  const options: Partial<RRuleOptions> = {
    freq: RRULE_FREQUENCIES[rule.frequency],
    interval: rule.interval,
    dtstart: new Date(
      `${ruleSet.dtstart.slice(0, 10)}T${ruleSet.dtstart.slice(11) || "00:00:00"}Z`,
    ),
    tzid: ruleSet.timeZone ?? null,
    byweekday:
      rule.byWeekday?.map(({ day, ordinal }) =>
        ordinal ? RRULE_DAYS[day].nth(ordinal) : RRULE_DAYS[day],
      ) ?? null,
    bymonthday: rule.byMonthDay ?? null,
    count: rule.count ?? null,
    until: rule.until ? new Date(`${rule.until}T23:59:59Z`) : null,
  };
  return new RRule(options);
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function time(run: () => void): number {
  const started = performance.now();
  run();
  return performance.now() - started;
}

function expandAll(ruleSets: RecurrenceRule[]): number {
  return ruleSets.reduce(
    (sum, ruleSet) => sum + occurrenceDays(ruleSet, WINDOW_FROM, WINDOW_TO).length,
    0,
  );
}

// First in the file, so that its first figure is the first call in the process.
test("expands 500 recurring tasks with counted series over six weeks", () => {
  const inputs = countedRuleSets();
  const normalize = () => inputs.map((value) => normalizeRecurrenceRule(value)!);
  let days = 0;
  const first = normalize();
  const firstCall = time(() => {
    days = expandAll(first);
  });
  const fresh = Array.from({ length: RUNS }, () => {
    const ruleSets = normalize();
    return time(() => expandAll(ruleSets));
  });
  const warm = Array.from({ length: RUNS }, () => time(() => expandAll(first)));
  const longest = Array.from({ length: RUNS }, () => {
    const ruleSet = normalizeRecurrenceRule(inputs[0])!;
    return time(() => occurrenceDays(ruleSet, WINDOW_FROM, WINDOW_TO));
  });
  const counted = first.filter((ruleSet) => ruleSet.rules[0].count !== undefined).length;
  const ms = (value: number) => `${value.toFixed(1)} ms`;
  console.log(
    [
      `Recurrence expansion of ${TASKS} rule sets started since 2006 (${counted} counted, up to`,
      `5,000 times) over ${WINDOW_FROM} to ${WINDOW_TO}, device zone ${deviceZone()}:`,
      `  first call in the process:           ${ms(firstCall)} (${days} occurrence days; aim <= 50 ms)`,
      `  new rule objects, median of ${RUNS}:       ${ms(median(fresh))}`,
      `  same rule objects, median of ${RUNS}:      ${ms(median(warm))}`,
      `  one daily series of 5,000 from 2006 in Europe/Berlin, new object: ${ms(median(longest))}`,
    ].join("\n"),
  );
  expect(days).toBeGreaterThan(0);
});

function deviceZone(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone;
}

test("expands 500 recurring tasks over six weeks", () => {
  const inputs = realisticRuleSets();
  const normalize = () => inputs.map((value) => normalizeRecurrenceRule(value)!);
  const from = new Date(`${WINDOW_FROM}T00:00:00Z`);
  const to = new Date(`${WINDOW_TO}T23:59:59Z`);
  let days = 0;
  let rruleOccurrences = 0;

  // New rule objects: nothing cached yet, as on the first render after the workspace loads.
  const fresh: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    const ruleSets = normalize();
    fresh.push(
      time(() => {
        days = ruleSets.reduce(
          (sum, ruleSet) => sum + occurrenceDays(ruleSet, WINDOW_FROM, WINDOW_TO).length,
          0,
        );
      }),
    );
  }

  // The same rule objects again, as on every later render of the same window.
  const reused = normalize();
  const expandReused = () =>
    reused.forEach((ruleSet) => occurrenceDays(ruleSet, WINDOW_FROM, WINDOW_TO));
  expandReused();
  const warm = Array.from({ length: RUNS }, () => time(expandReused));

  const direct = Array.from({ length: RUNS }, () =>
    time(() => {
      rruleOccurrences = reused.reduce(
        (sum, ruleSet) => sum + rruleOf(ruleSet, ruleSet.rules[0]).between(from, to, true).length,
        0,
      );
    }),
  );

  const counts = { daily: 0, weekly: 0, monthly: 0, yearly: 0 };
  for (const ruleSet of reused) counts[ruleSet.rules[0].frequency] += 1;
  const mix = Object.entries(counts)
    .map(([frequency, count]) => `${count} ${frequency}`)
    .join(", ");
  const zoned = reused.filter((ruleSet) => ruleSet.timeZone).length;
  const ms = (value: number) => `${value.toFixed(1)} ms`;
  const ratio = (value: number) => (value / median(direct)).toFixed(4);
  console.log(
    [
      `Recurrence expansion of ${TASKS} rule sets (${mix}; ${zoned} with a named zone)`,
      `over ${WINDOW_FROM} to ${WINDOW_TO}, median of ${RUNS} runs:`,
      `  calendar module, new rule objects:  ${ms(median(fresh))} (${days} occurrence days)`,
      `  calendar module, same rule objects: ${ms(median(warm))}`,
      `  rrule directly, same rules:         ${ms(median(direct))} (${rruleOccurrences} occurrences;` +
        " it cannot filter working days or drop wall times in a gap)",
      `  ratio calendar module / rrule: ${ratio(median(fresh))} (new objects), ` +
        `${ratio(median(warm))} (same objects)`,
    ].join("\n"),
  );
  expect(days).toBeGreaterThan(0);
});
