import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { createTask } from "../taskRecord";
import { validateTask } from "../validateTask";
import { sanitizeStructure, structureWithItems } from "./sanitizeStructure";

const stampArb = fc.oneof(
  fc.constantFrom(
    "2025-01-01T10:00:00Z",
    "2025-01-01T10:00:00.5+08:00",
    "2025-01-02T00:00:00.000Z",
    "2025-01-01T10:00",
    "2025-02-30T10:00:00Z",
    "bad",
  ),
  fc
    .date({ min: new Date("2024-01-01"), max: new Date("2026-01-01"), noInvalidDate: true })
    .map((date) => date.toISOString()),
);
const numberArb = fc.oneof(fc.double(), fc.integer({ min: -5, max: 20_000 }), fc.string());
const dayArb = fc.constantFrom("2025-01-01", "2025-01-02", "2025-02-30", "2025-1-3");
const opArb = fc.constantFrom("initial", "legacy", "c".repeat(32), "bad");
const registerArb = fc.record({
  version: fc.constantFrom(1, 2),
  reset: fc.record({ revision: fc.nat(3), operationId: opArb, isCompleted: fc.boolean() }),
  actors: fc.array(
    fc.record({
      taskId: fc.constantFrom("t1", "t2", " t3"),
      revision: fc.nat(3),
      operationId: opArb,
      isCompleted: fc.boolean(),
    }),
    { maxLength: 3 },
  ),
});
const itemArb = fc.oneof(
  fc.string(),
  fc.record(
    {
      id: fc.oneof(fc.constantFrom("a", "a-1", " a ", ""), fc.string()),
      title: fc.oneof(fc.string(), fc.constantFrom("Buy milk", "   ")),
      quantity: numberArb,
      unit: fc.string(),
      isCompleted: fc.oneof(fc.boolean(), fc.constant("yes")),
      source: fc.constantFrom("input", "suggestion", "other"),
      focus: fc.record({ startedAt: stampArb, endsAt: stampArb, timerChangedAt: stampArb }),
      completionTaskId: fc.constantFrom("t1", " t2", ""),
      completionTaskIds: fc.array(fc.constantFrom("t1", "t2", "t2", "\u0007")),
      completionState: registerArb,
    },
    { requiredKeys: [] },
  ),
  fc.jsonValue(),
);
const receiptArb = fc.record(
  {
    id: fc.constantFrom("r1", "r2", " r3 ", ""),
    recordedAt: stampArb,
    before: fc.record({ value: numberArb, unit: fc.string() }, { requiredKeys: [] }),
    after: fc.record({ percent: numberArb, totalItems: numberArb }, { requiredKeys: [] }),
  },
  { requiredKeys: [] },
);
const structureArb = fc.record(
  {
    goalStepLink: fc.record({ goalId: fc.string(), itemId: fc.constantFrom("a", " a") }),
    goalStepOccurrences: fc.dictionary(
      dayArb,
      fc.dictionary(fc.constantFrom("a", "b"), registerArb),
    ),
    alarm: fc.record({ enabled: fc.oneof(fc.boolean(), fc.string()) }),
    kind: fc.constantFrom("checklist", "goal", "other"),
    items: fc.array(itemArb, { maxLength: 8 }),
    goal: fc.record(
      {
        target: fc.oneof(fc.string(), fc.constant(" ")),
        targetValue: numberArb,
        unit: fc.string(),
        startValue: numberArb,
        currentValue: numberArb,
        progress: numberArb,
        targetDate: dayArb,
        progressHistory: fc.array(receiptArb, { maxLength: 4 }),
        updatedBy: fc.string(),
        recurrenceProgress: fc.constantFrom("each", "shared"),
      },
      { requiredKeys: [] },
    ),
    waitingFor: fc.string(),
    waitingNudge: fc.record({ days: numberArb, since: stampArb }),
    importantReminders: fc.record({ enabled: fc.boolean() }),
    fixedDeadlineAt: stampArb,
    repeatReminder: fc.record({ minutes: fc.constantFrom(10, 30, 60) }),
    timeframe: fc.string(),
    parcel: fc.record(
      {
        codes: fc.array(fc.oneof(fc.string(), fc.constantFrom("AB1", " AB1 ")), { maxLength: 14 }),
        station: fc.string(),
        origin: fc.constantFrom("share", "fax"),
        until: fc.constantFrom("2025-01-01T18:30", "2025-01-01T18:30:00", "2025-01-01T18:30:15"),
      },
      { requiredKeys: [] },
    ),
    memo: fc.record({ enabled: fc.boolean() }),
    checkIns: fc.record(
      {
        enabled: fc.constantFrom(true, true, false),
        removed: fc.array(fc.constantFrom("c1", " c2", "")),
        archived: fc.record(
          {
            before: stampArb,
            lastAt: stampArb,
            count: numberArb,
            days: fc.dictionary(dayArb, numberArb),
          },
          { requiredKeys: [] },
        ),
        entries: fc.array(
          fc.record(
            {
              id: fc.constantFrom("c1", "c2", "c3", " c4 "),
              at: stampArb,
              recordedAt: stampArb,
              editedAt: stampArb,
              independentCompletion: fc.boolean(),
            },
            { requiredKeys: ["id", "at"] },
          ),
          { maxLength: 6 },
        ),
        attachments: fc.array(
          fc.record({
            id: fc.constantFrom("c1", "c2", "c9"),
            kind: fc.constantFrom("photo", "voice"),
            relativePath: fc.constantFrom("desktop/guest/t/c1", "../x/y", "a/b"),
            fileName: fc.constant("p.jpg"),
            mimeType: fc.constant("image/jpeg"),
            byteSize: fc.constantFrom(5, -1),
            createdAt: stampArb,
          }),
          { maxLength: 3 },
        ),
      },
      { requiredKeys: ["enabled"] },
    ),
    dailyTimes: fc.record({
      times: fc.array(fc.constantFrom("08:00", "21:30", "08:00", "24:00", "7:00")),
    }),
    focus: fc.record(
      {
        startedAt: stampArb,
        endsAt: stampArb,
        timerChangedAt: stampArb,
        pausedAt: stampArb,
        pausedDurationMs: numberArb,
      },
      { requiredKeys: [] },
    ),
    focusHistory: fc.array(fc.record({ startedAt: stampArb, endedAt: stampArb }), { maxLength: 5 }),
    completionTimes: fc.dictionary(dayArb, stampArb),
    payment: fc.record(
      {
        amount: fc.oneof(numberArb, fc.constantFrom("¥1,234.50", "0.10", "-5", "0")),
        currency: fc.constantFrom("usd", "EURO"),
        direction: fc.constantFrom("income", "expense"),
      },
      { requiredKeys: [] },
    ),
    periodTarget: fc.record(
      {
        period: fc.constantFrom("week", "month"),
        count: numberArb,
        completions: fc.array(
          fc.record(
            { id: fc.constantFrom("x", "completion-1", ""), completedAt: stampArb },
            { requiredKeys: [] },
          ),
          { maxLength: 5 },
        ),
      },
      { requiredKeys: [] },
    ),
    phoneExtra: fc.jsonValue(),
    __hidden: fc.jsonValue(),
  },
  { requiredKeys: [] },
);

// Generous limits: these run many generated cases and share the machine with other suites.
const PROPERTY_TIMEOUT_MS = 60_000;

describe("sanitizeStructure properties", () => {
  it(
    "never throws on arbitrary JSON",
    () => {
      fc.assert(
        fc.property(fc.oneof(fc.jsonValue(), structureArb), (value) => {
          sanitizeStructure(value);
        }),
        { numRuns: 500 },
      );
    },
    PROPERTY_TIMEOUT_MS,
  );

  it(
    "is idempotent",
    () => {
      fc.assert(
        fc.property(structureArb, (value) => {
          const once = sanitizeStructure(value);
          expect(sanitizeStructure(once)).toEqual(once);
        }),
        { numRuns: 500 },
      );
    },
    PROPERTY_TIMEOUT_MS,
  );

  it(
    "keeps the checklist, goal target and weekly target of a structure the validator accepts",
    () => {
      const titleArb = fc
        .string({ minLength: 1, maxLength: 500 })
        .filter((t) => t === t.trim() && t !== "");
      const idArb = fc
        .string({ minLength: 1, maxLength: 128 })
        .filter((t) => t === t.trim() && t !== "");
      const validArb = fc
        .record({
          items: fc.uniqueArray(
            fc.record({
              id: idArb,
              title: titleArb,
              isCompleted: fc.boolean(),
              source: fc.constantFrom("input", "suggestion"),
            }),
            { selector: (item) => item.id, minLength: 101, maxLength: 200 },
          ),
          goal: fc.record({
            target: fc.string({ minLength: 501, maxLength: 1998 }).map((t) => `x${t}x`),
          }),
          periodTarget: fc.record({
            period: fc.constant("week"),
            count: fc.integer({ min: 101, max: 10_000 }),
          }),
        })
        .map((structure) => {
          const [first, ...rest] = structure.items;
          const longId = "#".repeat(128);
          return {
            ...structure,
            items: [{ ...first, id: longId }, ...rest.filter((item) => item.id !== longId)],
          };
        });
      fc.assert(
        fc.property(validArb, (structure) => {
          validateTask(createTask({ title: "Plan", structure }));
          const kept = sanitizeStructure(structure);
          expect(kept?.items?.map((item) => [item.id, item.title])).toEqual(
            structure.items.map((item) => [item.id, item.title]),
          );
          expect(kept?.goal?.target).toBe(structure.goal.target);
          expect(kept?.periodTarget?.count).toBe(structure.periodTarget.count);
        }),
        { numRuns: 30 },
      );
    },
    PROPERTY_TIMEOUT_MS,
  );
});

describe("sanitizeStructure", () => {
  it("gives nothing for a value that is not an object or keeps no member", () => {
    expect(sanitizeStructure([])).toBeUndefined();
    expect(sanitizeStructure({ alarm: { enabled: false }, kind: "other" })).toBeUndefined();
  });

  it("reads at most 200 checklist entries, makes ids distinct and drops untitled entries", () => {
    const items = [
      { id: "a", title: "One" },
      { id: "a", title: "Two" },
      { id: "b", title: "   " },
      "Three",
      ...Array.from({ length: 246 }, (_, i) => `Item ${i}`),
    ];
    const kept = sanitizeStructure({ items })?.items ?? [];
    expect(kept).toHaveLength(199);
    expect(kept.slice(0, 3)).toEqual([
      { id: "a", title: "One", isCompleted: false, source: "input" },
      { id: "a-1", title: "Two", isCompleted: false, source: "input" },
      { id: "item-4", title: "Three", isCompleted: false, source: "input" },
    ]);
  });

  it("lets a valid register decide an item's completion", () => {
    const completionState = {
      version: 1,
      reset: { revision: 0, operationId: "initial", isCompleted: false },
      actors: [{ taskId: "t9", revision: 1, operationId: "legacy", isCompleted: true }],
    };
    const [item] =
      sanitizeStructure({
        items: [{ id: "a", title: "Step", isCompleted: false, completionState }],
      })?.items ?? [];
    expect(item).toMatchObject({
      isCompleted: true,
      completionTaskId: "t9",
      completionTaskIds: ["t9"],
    });
  });

  it.each<[unknown, string | undefined]>([
    ["¥1,234.50", "1234.5"],
    ["0.10", "0.1"],
    ["12.00", "12"],
    [12.5, "12.5"],
    ["1,000,000,000", "1000000000"],
    ["1000000000.5", undefined],
    ["12.345", undefined],
    [1e21, undefined],
    ["-5", undefined],
    ["0", undefined],
    [0, undefined],
  ])("reads the payment amount %s as %s", (amount, expected) => {
    expect(sanitizeStructure({ payment: { amount, currency: "twd" } })?.payment).toEqual(
      expected === undefined ? undefined : { amount: expected, currency: "TWD" },
    );
  });

  it("keeps parcel codes once each, at most ten, and writes the pickup time with seconds", () => {
    const codes = ["AB1", "  AB1  ", ...Array.from({ length: 12 }, (_, i) => `C${i}`)];
    expect(
      sanitizeStructure({ parcel: { codes, until: "2025-03-01T18:30", origin: "fax" } })?.parcel,
    ).toEqual({
      codes: ["AB1", ...Array.from({ length: 9 }, (_, i) => `C${i}`)],
      until: "2025-03-01T18:30:00",
    });
    expect(sanitizeStructure({ parcel: { codes: ["  "] } })).toBeUndefined();
  });

  it("formats a missing goal target from its target value and unit", () => {
    expect(sanitizeStructure({ goal: { targetValue: 5000, unit: "steps" } })?.goal).toEqual({
      target: "5,000 steps",
      targetValue: 5000,
      unit: "steps",
    });
    expect(sanitizeStructure({ goal: { target: " ", progress: 30 } })).toBeUndefined();
  });

  it("keeps a waiting nudge only with a waiting note and sorts daily times", () => {
    const nudge = { days: 3, since: "2025-01-01T10:00:00Z" };
    expect(sanitizeStructure({ waitingNudge: nudge })).toBeUndefined();
    expect(sanitizeStructure({ waitingWhat: " reply ", waitingNudge: nudge })).toEqual({
      waitingWhat: "reply",
      waitingNudge: nudge,
    });
    expect(sanitizeStructure({ dailyTimes: { times: ["21:30", "08:00", "08:00"] } })).toEqual({
      dailyTimes: { times: ["08:00", "21:30"] },
    });
    expect(sanitizeStructure({ dailyTimes: { times: ["08:00"] } })).toBeUndefined();
  });

  it("keeps weekly target completions with distinct ids, sorted by time", () => {
    const target = sanitizeStructure({
      periodTarget: {
        period: "week",
        count: 3,
        completions: [
          { id: "x", completedAt: "2025-01-03T10:00:00Z" },
          { completedAt: "2025-01-01T10:00:00Z" },
          { id: "x", completedAt: "2025-01-02T10:00:00Z" },
          { id: "completion-2", completedAt: "2025-01-04T10:00:00Z" },
          { id: "y", completedAt: "someday" },
        ],
      },
    })?.periodTarget;
    expect(target?.completions).toEqual([
      { id: "completion-2", completedAt: "2025-01-01T10:00:00Z" },
      { id: "x", completedAt: "2025-01-03T10:00:00Z" },
    ]);
  });

  it("copies unknown members up to 20,000 characters of JSON, never reserved names", () => {
    const value = JSON.parse(
      `{"phone":{"a":1},"__proto__":{"polluted":true},"constructor":1,"__x":2,"big":"${"x".repeat(19_998)}","bigger":"${"x".repeat(19_999)}"}`,
    );
    const kept = sanitizeStructure(value) as Record<string, unknown>;
    expect(Object.keys(kept)).toEqual(["phone", "big"]);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });

  it("falls back to the older row form of checklist items", () => {
    expect(structureWithItems(null, ["Milk", "Eggs"])?.items?.map((item) => item.title)).toEqual([
      "Milk",
      "Eggs",
    ]);
    expect(structureWithItems({ memo: { enabled: true } }, ["Milk"])).toEqual({
      memo: { enabled: true },
    });
    expect(structureWithItems(null, [])).toBeUndefined();
  });
});
