import { afterEach, describe, expect, it } from "vitest";
import { CalendarImportError } from "./icsContext";
import { importCalendar, type CalendarImportResult } from "./icsImport";

/** Tests that build files at the size limits do real work; under a loaded CI they need time. */
const LARGE_FILE_TIMEOUT = 30_000;

const NOW = new Date("2025-02-01T12:00:00Z");

function calendar(...lines: string[]): string {
  return [
    "BEGIN:VCALENDAR",
    "VERSION:2.0",
    "PRODID:-//Test//EN",
    ...lines,
    "END:VCALENDAR",
    "",
  ].join("\r\n");
}

function event(uid: string, ...lines: string[]): string[] {
  const summary = lines.some((line) => line.startsWith("SUMMARY")) ? [] : [`SUMMARY:Event ${uid}`];
  return ["BEGIN:VEVENT", `UID:${uid}`, ...summary, ...lines, "END:VEVENT"];
}

function run(text: string, timeZone = "America/New_York"): CalendarImportResult {
  let next = 0;
  return importCalendar(text, { timeZone, now: NOW, newId: () => `id-${(next += 1)}` });
}

/** The message of the error that ends the import. */
function failure(text: string, timeZone?: string): string {
  try {
    run(text, timeZone);
  } catch (error) {
    if (error instanceof CalendarImportError) return error.message;
    throw error;
  }
  return "imported";
}

/** The reason an event beside a valid one is skipped, or "imported". */
function skipReason(...lines: string[]): string {
  const result = run(calendar(...event("ok", "DTSTART:20250310T090000"), ...lines));
  const entry = result.skipped[0];
  return entry ? `${entry.code}: ${entry.reason}` : "imported";
}

const savedZone = process.env.TZ;
afterEach(() => {
  process.env.TZ = savedZone;
});

describe("reading the file", () => {
  it.each([
    ["CR LF", "\r\n"],
    ["LF", "\n"],
    ["CR", "\r"],
  ])("reads lines ending in %s alike", (_, end) => {
    const text = calendar(
      ...event("a", "DTSTART:20250310T090000", "SUMMARY:Long", " er\t", "\tti", "", " tle"),
    ).replace(/\r\n/g, end);
    expect(run(`\ufeff${text}`).tasks[0].title).toBe("Longer\ttitle");
  });

  it.each([
    ["CR LF", (text: string) => text],
    ["LF", (text: string) => text.replace(/\r\n/g, "\n")],
    ["no line break", (text: string) => text.slice(0, -2)],
  ])(
    "reads exactly 100,000 lines ending in %s, and refuses one more",
    (_, ending) => {
      // The calendar's own four lines and the event's five leave room for the rest.
      const lines = (extra: number) =>
        ending(
          calendar(
            ...event("a", "DTSTART:20250310T090000", "SUMMARY:Edge"),
            ...Array(100_000 - 9 + extra).fill("X-A:1"),
          ),
        );
      expect(run(lines(0)).tasks[0].title).toBe("Edge");
      expect(failure(lines(1))).toBe("too-large: Too many content lines.");
    },
    LARGE_FILE_TIMEOUT,
  );

  it("unfolds a continuation after an empty line into its property", () => {
    const text = calendar(...event("a", "DTSTART:20250310T090000", "SUMMARY:Half", "", " way"));
    expect(run(text).tasks[0].title).toBe("Halfway");
  });

  it.each([
    [
      "a file over 5 MB",
      calendar(...event("a", "DTSTART:20250310T090000", `DESCRIPTION:${"é".repeat(2_621_440)}`)),
      "too-large: Calendar file exceeds 5 MB.",
    ],
    ["a null byte", calendar("X-A:\0"), "invalid-calendar: Calendar contains a null byte."],
    [
      "over 100,000 lines",
      calendar(...Array(100_000).fill("X-A:1")),
      "too-large: Too many content lines.",
    ],
    [
      "a folded first line",
      " BEGIN:VCALENDAR\r\nEND:VCALENDAR",
      "invalid-calendar: Invalid folded line.",
    ],
    [
      "a field over 100,000 characters",
      calendar(`X-A:${"a".repeat(100_000)}`),
      "too-large: A calendar field is too large.",
    ],
    ["a line without a colon", calendar("X-A"), "invalid-calendar: Invalid content line."],
    ["a line starting with a colon", calendar(":value"), "invalid-calendar: Invalid content line."],
    ["an open quote", calendar('X-A;P="a:b'), "invalid-calendar: Unclosed quoted parameter."],
    ["a bad property name", calendar("X_A:1"), "invalid-calendar: Invalid property name."],
    [
      "a parameter without a value sign",
      calendar("X-A;P:1"),
      "invalid-calendar: Invalid property parameter.",
    ],
    [
      "a repeated parameter",
      calendar("X-A;P=1;p=2:1"),
      "invalid-calendar: Repeated or invalid parameter.",
    ],
    [
      "a BEGIN with parameters",
      calendar("BEGIN;X=1:VEVENT", "END:VEVENT"),
      "invalid-calendar: Invalid component.",
    ],
    [
      "nesting deeper than 7",
      calendar(
        ..."ABCDEFG".split("").map((c) => `BEGIN:X${c}`),
        ..."GFEDCBA".split("").map((c) => `END:X${c}`),
      ),
      "invalid-calendar: Invalid component.",
    ],
    [
      "mismatched components",
      calendar("BEGIN:VEVENT", "END:VTODO"),
      "invalid-calendar: Components do not match.",
    ],
    [
      "an unclosed VEVENT",
      calendar("BEGIN:VEVENT", "UID:a"),
      "invalid-calendar: Components do not match.",
    ],
    [
      "a second VCALENDAR",
      calendar(...event("a", "DTSTART:20250310T090000")) + calendar(),
      "invalid-calendar: Expected one complete VCALENDAR.",
    ],
    [
      "a property outside VCALENDAR",
      `X-A:1\r\n${calendar()}`,
      "invalid-calendar: Expected one complete VCALENDAR.",
    ],
    [
      "version 1.0",
      calendar().replace("VERSION:2.0", "VERSION:1.0"),
      "invalid-calendar: Only iCalendar version 2.0 is supported.",
    ],
    [
      "a cancellation",
      calendar("METHOD:cancel", ...event("a", "DTSTART:20250310T090000")),
      "invalid-event: Cancellation messages cannot be imported as new tasks.",
    ],
    [
      "2,001 events",
      calendar(
        ...Array.from({ length: 2001 }, (_, i) => event(`e${i}`, "DTSTART:20250310T090000")).flat(),
      ),
      "too-large: Calendar contains more than 2000 events.",
    ],
    ["no events", calendar(), "empty-calendar: Calendar has no events."],
    ["only a refused event", calendar(...event("a")), "invalid-event: Event has no DTSTART."],
  ])(
    "fails as a whole on %s",
    (_, text, message) => {
      expect(failure(text)).toBe(message);
    },
    LARGE_FILE_TIMEOUT,
  );

  it(
    "imports 2,000 events",
    () => {
      const lines = Array.from({ length: 2000 }, (_, i) =>
        event(`e${i}`, "DTSTART:20250310T090000"),
      ).flat();
      expect(run(calendar(...lines)).tasks).toHaveLength(2000);
    },
    LARGE_FILE_TIMEOUT,
  );

  it("fails when this computer's time zone is unknown", () => {
    const text = calendar(...event("a", "DTSTART:20250310T090000"));
    expect(failure(text, "Not/AZone")).toBe(
      "unsupported-timezone: This computer's time zone is unknown.",
    );
    process.env.TZ = "Not/AZone";
    expect(() => importCalendar(text)).toThrow(
      "unsupported-timezone: This computer's time zone is unknown.",
    );
  });

  it("decodes parameter and text escapes", () => {
    const text = calendar(
      ...event(
        "a",
        "DTSTART:20250310T090000",
        'SUMMARY;X-P="a;b:c^\'d^n":One\\, two\\; three\\\\ \\x',
        "DESCRIPTION:a\\nb\\Nc",
      ),
    );
    const [task] = run(text).tasks;
    expect(task.title).toBe("One, two; three\\ \\x");
    expect(task.note).toBe("a\nb\nc");
  });
});

describe("events", () => {
  it.each([
    [["DTSTART:20250310T090000"], "invalid-event: Event needs a valid UID."],
    [["UID:", "DTSTART:20250310T090000"], "invalid-event: Event needs a valid UID."],
    [
      [`UID:${"u".repeat(1001)}`, "DTSTART:20250310T090000"],
      "invalid-event: Event needs a valid UID.",
    ],
  ])("refuses an event without a usable UID: %j", (lines, message) => {
    const result = run(
      calendar(
        ...event("ok", "DTSTART:20250310T090000"),
        "BEGIN:VEVENT",
        "SUMMARY:x",
        ...lines,
        "END:VEVENT",
      ),
    );
    expect(result.skipped.map((entry) => `${entry.code}: ${entry.reason}`)).toEqual([message]);
    expect(result.skipped[0]).not.toHaveProperty("uid");
  });

  it.each([
    [["SUMMARY:No start"], "invalid-event: Event has no DTSTART."],
    [["DTSTART:20250310T090000", "DTSTART:20250311T090000"], "invalid-event: Repeated DTSTART."],
    [
      ["DTSTART:20250310T090000", "DTEND:20250310T100000", "DURATION:PT1H"],
      "invalid-event: DTEND and DURATION cannot both be present.",
    ],
    [
      ["DTSTART:20250310T090000", "DTEND:20250310T090000"],
      "invalid-event: Event end must follow its start and have the same value type.",
    ],
    [
      ["DTSTART:20250310T090000", "DTEND;VALUE=DATE:20250311"],
      "invalid-event: Event end must follow its start and have the same value type.",
    ],
    [
      ["DTSTART;VALUE=DATE:20250310", "DURATION:PT24H"],
      "invalid-event: All-day duration must use days or weeks.",
    ],
    [
      ["DTSTART:20250310T090000", "DURATION:PT0S"],
      "invalid-event: Event duration must be positive.",
    ],
    [["DTSTART:20250310T090000", "DURATION:P1Y"], "invalid-event: Unsupported duration."],
    [["DTSTART:20250310T090000", "DURATION:-PT1H"], "invalid-event: Unsupported duration."],
    [["DTSTART:20250310T090000", "DURATION:P3661D"], "too-large: Event duration is too long."],
    [["DTSTART:20250310T090000", "SUMMARY:   "], "invalid-event: Event has no title."],
    [["DTSTART:20250310T090000", "DURATION:P8D"], "too-large: Timed event exceeds seven days."],
    [
      ["DTSTART:20250310T090000", "STATUS:CANCELLED"],
      "invalid-event: Cancelled standalone event is not a new task.",
    ],
    [
      ["DTSTART:20250310T090000", "SUMMARY;ENCODING=BASE64:eA=="],
      "invalid-event: Unsupported text encoding.",
    ],
    [
      ["DTSTART:20250310T090000", "SUMMARY;CHARSET=ISO-8859-1:x"],
      "invalid-event: Unsupported text encoding.",
    ],
    [
      ["DTSTART:20250310T090000", "BEGIN:X-THING", "END:X-THING"],
      "invalid-event: Unsupported event component.",
    ],
    [
      ["DTSTART:20250310T090000", `SUMMARY:${"t".repeat(20_000)}`],
      "invalid-event: Event cannot be represented by a Vellacor task.",
    ],
  ])("skips %j", (lines, message) => {
    expect(
      skipReason(
        "BEGIN:VEVENT",
        "UID:bad",
        ...(lines.some((l) => l.startsWith("SUMMARY")) ? [] : ["SUMMARY:x"]),
        ...lines,
        "END:VEVENT",
      ),
    ).toBe(message);
  });

  it("lists components that are not events and keeps the events", () => {
    const result = run(
      calendar(
        "BEGIN:VTODO",
        "UID:todo",
        "SUMMARY:Buy milk",
        "END:VTODO",
        ...event("a", "DTSTART:20250310T090000"),
      ),
    );
    expect(result.tasks).toHaveLength(1);
    expect(result.skipped).toEqual([
      { uid: "todo", title: "Buy milk", code: "invalid-event", reason: "VTODO is not an event." },
    ]);
  });

  it("keeps the first of two events with one UID", () => {
    const result = run(
      calendar(
        ...event("a", "DTSTART:20250310T090000", "SUMMARY:First"),
        ...event("a", "DTSTART:20250311T090000", "SUMMARY:Second"),
      ),
    );
    expect(result.tasks.map((task) => task.title)).toEqual(["First"]);
    expect(result.skipped).toEqual([
      { uid: "a", title: "Second", code: "invalid-event", reason: "Duplicate event UID." },
    ]);
  });

  it("builds timed and all-day tasks in the computer's wall-clock time", () => {
    const result = run(
      calendar(
        ...event(
          "timed",
          "DTSTART:20250310T130000Z",
          "DURATION:PT1H30M",
          "LOCATION:Room 1",
          "DESCRIPTION:Agenda",
        ),
        ...event("allday", "DTSTART;VALUE=DATE:20250310", "DTEND;VALUE=DATE:20250311"),
        ...event("days", "DTSTART;VALUE=DATE:20250310", "DURATION:P1W"),
        ...event("dst", "DTSTART:20250308T120000", "DURATION:P1DT1H"),
      ),
    );
    const [timed, allDay, days, dst] = result.tasks;
    expect(timed).toMatchObject({
      id: "id-1",
      title: "Event timed",
      note: "Agenda",
      location: "Room 1",
      scheduledStart: "2025-03-10T09:00:00",
      startTime: "2025-03-10T09:00:00",
      scheduledEnd: "2025-03-10T10:30:00",
      estimatedMinutes: 90,
      calendarAllDay: false,
      taskType: "schedule",
      taskCategory: "schedule",
      createdAt: NOW.toISOString(),
      updatedAt: NOW.toISOString(),
      isCompleted: false,
      completedDates: [],
      notificationNotifyAtEnd: false,
    });
    expect(allDay).toMatchObject({
      scheduledStart: "2025-03-10",
      scheduledEnd: "2025-03-10",
      estimatedMinutes: 0,
      calendarAllDay: true,
    });
    expect(days).toMatchObject({ scheduledEnd: "2025-03-16" });
    expect(dst).toMatchObject({ scheduledEnd: "2025-03-09T13:00:00", estimatedMinutes: 24 * 60 });
  });

  it("refuses a second identical id from the caller's source", () => {
    const text = calendar(
      ...event("a", "DTSTART:20250310T090000"),
      ...event("b", "DTSTART:20250310T090000"),
    );
    expect(() => importCalendar(text, { timeZone: "UTC", now: NOW, newId: () => "same" })).toThrow(
      "invalid-event: Generated task IDs must be unique.",
    );
  });
});

describe("recurrence", () => {
  const series = (dtstart: string, rule: string, ...extra: string[]) =>
    run(calendar(...event("s", dtstart, `RRULE:${rule}`, ...extra))).tasks[0];

  it.each([
    [
      "20250303",
      "FREQ=WEEKLY;BYDAY=MO,WE",
      {
        recurrenceFrequency: "weekly",
        recurringDays: [1, 3],
        recurrenceStartDate: "2025-03-03",
        taskCategory: "recurring",
      },
    ],
    ["20250304", "FREQ=WEEKLY", { recurringDays: [2] }],
    ["20250131", "FREQ=MONTHLY", { recurrenceFrequency: "monthly", monthlyDay: 31 }],
    [
      "20250301",
      "FREQ=DAILY;COUNT=3",
      { recurrenceFrequency: "daily", recurrenceEndDate: "2025-03-03" },
    ],
    ["20250131", "FREQ=MONTHLY;COUNT=2", { recurrenceEndDate: "2025-03-31" }],
    [
      "20250310",
      "FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=10;WKST=SU",
      { recurrenceFrequency: "yearly", yearlyMonth: 3, yearlyDay: 10 },
    ],
    ["20250310", "freq=daily;until=20250320", { recurrenceEndDate: "2025-03-20" }],
  ])("reads an all-day series from %s with %s", (start, rule, expected) => {
    expect(series(`DTSTART;VALUE=DATE:${start}`, rule)).toMatchObject(expected);
  });

  it("ends a timed series the day before an UNTIL earlier in the day than its start", () => {
    expect(series("DTSTART:20250310T090000", "FREQ=DAILY;UNTIL=20250320T080000")).toMatchObject({
      recurrenceEndDate: "2025-03-19",
    });
    expect(series("DTSTART:20250310T090000", "FREQ=DAILY;UNTIL=20250320T090000")).toMatchObject({
      recurrenceEndDate: "2025-03-20",
    });
    const zoned = run(
      calendar(
        ...event("s", "DTSTART:20250310T130000Z", "RRULE:FREQ=DAILY;UNTIL=20250320T120000Z"),
      ),
      "UTC",
    );
    expect(zoned.tasks[0]).toMatchObject({ recurrenceEndDate: "2025-03-19" });
  });

  it("cancels the days of EXDATE values", () => {
    const task = series(
      "DTSTART:20250310T090000",
      "FREQ=DAILY",
      "EXDATE:20250311T090000,20250312T090000",
      "EXDATE:20250314T090000",
    );
    expect(Object.keys(task.recurrenceState!.exceptions)).toEqual([
      "2025-03-11",
      "2025-03-12",
      "2025-03-14",
    ]);
    expect(task.recurrenceState!.exceptions["2025-03-11"]).toEqual({ cancelled: true });
    expect(task.recurrenceState!.revisions).toEqual([]);
  });

  it.each([
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=DAILY",
      "RDATE:20250401T090000",
      "unsupported-recurrence: RDATE/EXRULE cannot be represented by Vellacor.",
    ],
    [
      "DTSTART:20250310T090000",
      "X-A:1",
      "EXDATE:20250311T090000",
      "unsupported-recurrence: EXDATE needs a recurring master.",
    ],
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=DAILY;FREQ=DAILY",
      "X-A:1",
      "unsupported-recurrence: Invalid recurrence rule.",
    ],
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=DAILY;COUNT=",
      "X-A:1",
      "unsupported-recurrence: Invalid recurrence rule.",
    ],
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=DAILY;INTERVAL=2",
      "X-A:1",
      "unsupported-recurrence: This recurrence cannot be represented exactly.",
    ],
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=MONTHLY;BYSETPOS=1",
      "X-A:1",
      "unsupported-recurrence: This recurrence cannot be represented exactly.",
    ],
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=DAILY;COUNT=2;UNTIL=20250320T000000",
      "X-A:1",
      "unsupported-recurrence: This recurrence cannot be represented exactly.",
    ],
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=DAILY;WKST=XX",
      "X-A:1",
      "unsupported-recurrence: This recurrence cannot be represented exactly.",
    ],
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=HOURLY",
      "X-A:1",
      "unsupported-recurrence: Unsupported recurrence frequency.",
    ],
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=MONTHLY;BYMONTHDAY=010",
      "X-A:1",
      "unsupported-recurrence: Unsupported recurrence day.",
    ],
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=MONTHLY;BYMONTHDAY=32",
      "X-A:1",
      "unsupported-recurrence: Unsupported recurrence day.",
    ],
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=DAILY;COUNT=10001",
      "X-A:1",
      "unsupported-recurrence: Unsupported recurrence day.",
    ],
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=WEEKLY;BYMONTH=3",
      "X-A:1",
      "unsupported-recurrence: Weekly month filters are unsupported.",
    ],
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=WEEKLY;BYDAY=MO,MO",
      "X-A:1",
      "unsupported-recurrence: Ordinal or repeated weekdays are unsupported.",
    ],
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=WEEKLY;BYDAY=1MO",
      "X-A:1",
      "unsupported-recurrence: Ordinal or repeated weekdays are unsupported.",
    ],
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=MONTHLY;BYDAY=1MO",
      "X-A:1",
      "unsupported-recurrence: Monthly weekday/month filters are unsupported.",
    ],
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=YEARLY;BYDAY=MO",
      "X-A:1",
      "unsupported-recurrence: Yearly weekday filters are unsupported.",
    ],
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=DAILY;BYMONTH=3",
      "X-A:1",
      "unsupported-recurrence: Daily filtered rules are unsupported.",
    ],
    [
      "DTSTART:20250311T090000",
      "RRULE:FREQ=WEEKLY;BYDAY=MO,WE",
      "X-A:1",
      "unsupported-recurrence: DTSTART does not match its recurrence rule.",
    ],
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=DAILY;UNTIL=20250320",
      "X-A:1",
      "unsupported-recurrence: UNTIL uses an incompatible date type.",
    ],
    [
      "DTSTART:20250310T130000Z",
      "RRULE:FREQ=DAILY;UNTIL=20250320T130000",
      "X-A:1",
      "unsupported-recurrence: UNTIL uses an incompatible date type.",
    ],
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=DAILY;UNTIL=20250309T090000",
      "X-A:1",
      "unsupported-recurrence: UNTIL precedes DTSTART.",
    ],
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=DAILY",
      "EXDATE:20250311T100000",
      "unsupported-recurrence: EXDATE does not identify an original occurrence.",
    ],
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=DAILY",
      "EXDATE;VALUE=DATE:20250311",
      "unsupported-recurrence: EXDATE does not identify an original occurrence.",
    ],
    [
      "DTSTART:20250310T090000",
      "RRULE:FREQ=DAILY",
      `EXDATE:${Array(4001).fill("20250311T090000").join(",")}`,
      "too-large: Too many recurrence exceptions in one event.",
    ],
    [
      "DTSTART:99991201T090000",
      "RRULE:FREQ=DAILY;COUNT=40",
      "X-A:1",
      "too-large: Date range exceeds the supported calendar.",
    ],
    [
      "DTSTART:20250131T090000",
      "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30",
      "X-A:1",
      "unsupported-recurrence: DTSTART does not match its recurrence rule.",
    ],
  ])("skips %s %s %s", (start, rule, extra, message) => {
    expect(skipReason(...event("s", start, rule, extra))).toBe(message);
  });

  it("skips a series whose COUNT walks more days than one event may", () => {
    expect(
      skipReason(
        ...event(
          "s",
          "DTSTART;VALUE=DATE:20250229".replace("20250229", "20240229"),
          "RRULE:FREQ=YEARLY;COUNT=1000",
        ),
      ),
    ).toBe("too-large: Recurrence expansion exceeds the import limit.");
  });
});

describe("changed occurrences", () => {
  const base = [
    "DTSTART:20250310T090000",
    "DTEND:20250310T100000",
    "RRULE:FREQ=DAILY",
    "DESCRIPTION:Series note",
  ];

  it("stores a changed occurrence and a cancelled one as exceptions of the series", () => {
    const result = run(
      calendar(
        ...event("s", "SUMMARY:Standup", ...base),
        ...event(
          "s",
          "RECURRENCE-ID:20250312T090000",
          "DTSTART:20250312T110000",
          "DTEND:20250312T113000",
        ),
        ...event(
          "s",
          "RECURRENCE-ID:20250313T090000",
          "DTSTART:20250313T090000",
          "STATUS:CANCELLED",
        ),
      )
        .replace("SUMMARY:Event s\r\nRECURRENCE-ID:20250312", "RECURRENCE-ID:20250312")
        .replace("SUMMARY:Event s\r\nRECURRENCE-ID:20250313", "RECURRENCE-ID:20250313"),
    );
    expect(result.tasks).toHaveLength(1);
    const exceptions = result.tasks[0].recurrenceState!.exceptions;
    expect(exceptions["2025-03-13"]).toEqual({ cancelled: true });
    expect(exceptions["2025-03-12"].task).toMatchObject({
      title: "Standup",
      note: "Series note",
      scheduledStart: "2025-03-12T11:00:00",
      scheduledEnd: "2025-03-12T11:30:00",
      estimatedMinutes: 30,
      taskCategory: "recurring",
    });
  });

  it("moves an all-day series' reminder with an all-day changed occurrence", () => {
    const result = run(
      calendar(
        ...event(
          "s",
          "DTSTART;VALUE=DATE:20250310",
          "RRULE:FREQ=DAILY",
          "BEGIN:VALARM",
          "ACTION:DISPLAY",
          "TRIGGER:-PT15H",
          "END:VALARM",
        ),
        ...event("s", "RECURRENCE-ID;VALUE=DATE:20250312", "DTSTART;VALUE=DATE:20250314"),
      ),
    );
    const task = result.tasks[0];
    expect(task.reminderAt).toBe("2025-03-09T09:00:00");
    expect(task.recurrenceState!.exceptions["2025-03-12"].task!.reminderAt).toBe(
      "2025-03-13T09:00:00",
    );
  });

  it.each([
    [
      ["RECURRENCE-ID:20250312T090000", "DTSTART:20250312T110000"],
      "unsupported-recurrence: A changed occurrence has no series in this file.",
      "other",
    ],
    [
      ["RECURRENCE-ID;RANGE=THISANDFUTURE:20250312T090000", "DTSTART:20250312T110000"],
      "unsupported-recurrence: Unsupported recurrence override.",
      "s",
    ],
    [
      ["RECURRENCE-ID:20250312T090000", "DTSTART:20250312T110000", "RRULE:FREQ=DAILY"],
      "unsupported-recurrence: Unsupported recurrence override.",
      "s",
    ],
    [
      ["RECURRENCE-ID:20250312T100000", "DTSTART:20250312T110000"],
      "unsupported-recurrence: Override does not identify one original occurrence.",
      "s",
    ],
    [
      ["RECURRENCE-ID;VALUE=DATE:20250312", "DTSTART:20250312T110000"],
      "unsupported-recurrence: Override does not identify one original occurrence.",
      "s",
    ],
    [
      ["RECURRENCE-ID:20250309T090000", "DTSTART:20250312T110000"],
      "unsupported-recurrence: Override does not identify one original occurrence.",
      "s",
    ],
    [
      ["RECURRENCE-ID:20250312T090000", "DTSTART:20250312T110000", "DURATION:P9D"],
      "too-large: Timed event exceeds seven days.",
      "s",
    ],
  ])("drops the series for the override %j", (lines, message, uid) => {
    const text = calendar(
      ...event("ok", "DTSTART:20250310T090000"),
      ...event("s", ...base),
      ...event(uid, ...lines),
    );
    const result = run(text);
    const expectedTasks = uid === "s" ? ["Event ok"] : ["Event ok", "Event s"];
    expect(result.tasks.map((task) => task.title)).toEqual(expectedTasks);
    expect(result.skipped.map((entry) => `${entry.code}: ${entry.reason}`)).toEqual([message]);
    if (uid === "s") expect(result.skipped[0]).toMatchObject({ uid: "s", title: "Event s" });
  });

  it("refuses a second override of one occurrence", () => {
    const text = calendar(
      ...event("s", ...base),
      ...event("s", "RECURRENCE-ID:20250312T090000", "DTSTART:20250312T110000"),
      ...event("s", "RECURRENCE-ID:20250312T090000", "DTSTART:20250312T120000"),
    );
    expect(failure(text)).toBe(
      "unsupported-recurrence: Override does not identify one original occurrence.",
    );
  });

  it("drops the overrides of a skipped series without entries of their own", () => {
    const text = calendar(
      ...event("ok", "DTSTART:20250310T090000"),
      ...event("s", "DTSTART:20250310T090000", "RRULE:FREQ=DAILY", "EXDATE:20250311T100000"),
      ...event("s", "RECURRENCE-ID:20250312T090000", "DTSTART:20250312T110000"),
    );
    expect(run(text).skipped).toEqual([
      {
        uid: "s",
        title: "Event s",
        code: "unsupported-recurrence",
        reason: "EXDATE does not identify an original occurrence.",
      },
    ]);
  });
});

describe("alarms", () => {
  const alarm = (...lines: string[]) => ["BEGIN:VALARM", "ACTION:DISPLAY", ...lines, "END:VALARM"];

  function imported(start: string[], ...alarms: string[][]) {
    const result = run(calendar(...event("a", ...start, ...alarms.flat())));
    return { task: result.tasks[0], adjusted: result.adjusted.map((entry) => entry.reason) };
  }

  const timed = ["DTSTART:20250310T090000", "DTEND:20250310T100000"];
  const allDay = ["DTSTART;VALUE=DATE:20250310"];
  const seriesStart = [...timed, "RRULE:FREQ=DAILY"];

  it.each([
    [
      "a lead before a timed start",
      timed,
      [alarm("TRIGGER:-PT15M")],
      { notificationLeadMinutes: 15 },
      [],
    ],
    ["a lead at the start", timed, [alarm("TRIGGER:PT0S")], { notificationLeadMinutes: 0 }, []],
    [
      "a day lead across a clock change",
      ["DTSTART:20250309T090000"],
      [alarm("TRIGGER:-P1D")],
      { notificationLeadMinutes: 1380 },
      [],
    ],
    [
      "an absolute UTC trigger",
      timed,
      [alarm("TRIGGER;VALUE=DATE-TIME:20250310T123000Z")],
      { reminderAt: "2025-03-10T08:30:00", notificationLeadMinutes: 0 },
      [],
    ],
    [
      "an end alarm",
      timed,
      [alarm("TRIGGER;RELATED=END:PT0S")],
      { notificationNotifyAtEnd: true },
      [],
    ],
    [
      "an all-day reminder the evening before",
      allDay,
      [alarm("TRIGGER:-PT15H")],
      { reminderAt: "2025-03-09T09:00:00" },
      [],
    ],
    [
      "an all-day reminder on the day",
      allDay,
      [alarm("TRIGGER:PT9H")],
      { reminderAt: "2025-03-10T09:00:00" },
      [],
    ],
    [
      "two relative alarms",
      timed,
      [alarm("TRIGGER:-PT15M"), alarm("TRIGGER:-PT30M")],
      { notificationLeadMinutes: 15 },
      ["Only the first reminder before the start is imported."],
    ],
    [
      "an email alarm",
      timed,
      [["BEGIN:VALARM", "ACTION:EMAIL", "TRIGGER:-PT15M", "END:VALARM"]],
      {},
      ["Email and other non-display alarms are not imported."],
    ],
    ["an alarm without trigger", timed, [alarm()], {}, ["Unsupported calendar alarm."]],
    [
      "a trigger of another value type",
      timed,
      [alarm("TRIGGER;VALUE=PERIOD:x")],
      {},
      ["Unsupported calendar alarm."],
    ],
    [
      "an absolute trigger on a series",
      seriesStart,
      [alarm("TRIGGER;VALUE=DATE-TIME:20250310T123000Z")],
      {},
      ["Only one absolute UTC alarm on a single event is imported."],
    ],
    [
      "a floating absolute trigger",
      timed,
      [alarm("TRIGGER;VALUE=DATE-TIME:20250310T083000")],
      {},
      ["Only one absolute UTC alarm on a single event is imported."],
    ],
    [
      "an all-day reminder eight days ahead",
      allDay,
      [alarm("TRIGGER:-P8D")],
      {},
      ["Only the first all-day reminder within seven days before the day is imported."],
    ],
    [
      "an all-day reminder a day after",
      allDay,
      [alarm("TRIGGER:P1D")],
      {},
      ["Only the first all-day reminder within seven days before the day is imported."],
    ],
    [
      "an end alarm on an event without length",
      ["DTSTART:20250310T090000"],
      [alarm("TRIGGER;RELATED=END:PT0S")],
      {},
      ["Unsupported end alarm."],
    ],
    [
      "a lead after the start",
      timed,
      [alarm("TRIGGER:PT5M")],
      {},
      ["Alarm requires a whole-minute lead time."],
    ],
    [
      "a lead of seconds",
      timed,
      [alarm("TRIGGER:-PT90S")],
      {},
      ["Alarm requires a whole-minute lead time."],
    ],
    [
      "a day lead on a series across daylight saving",
      seriesStart,
      [alarm("TRIGGER:-P1D")],
      {},
      ["A day-based reminder on a series across daylight saving is not imported."],
    ],
    [
      "a lead over seven days",
      timed,
      [alarm("TRIGGER:-PT10081M")],
      {},
      ["Reminders more than seven days ahead are not imported."],
    ],
    [
      "a repeating alarm",
      timed,
      [alarm("TRIGGER:-PT15M", "REPEAT:2", "DURATION:PT5M")],
      { notificationLeadMinutes: 15 },
      ["Alarm repetitions are not imported."],
    ],
  ] as const)("takes %s", (_, start, alarms, fields, notes) => {
    const { task, adjusted } = imported([...start], ...alarms.map((lines) => [...lines]));
    expect(task).toMatchObject(fields);
    expect(adjusted).toEqual(notes.length ? [notes.join(" ")] : []);
    if (!("notificationLeadMinutes" in fields))
      expect(task.notificationLeadMinutes).toBeUndefined();
  });
});

describe("day-based leads on a series", () => {
  it("counts whole days as 1,440 minutes in a zone without daylight saving", () => {
    const text = calendar(
      ...event(
        "s",
        "DTSTART:20250310T090000",
        "RRULE:FREQ=DAILY",
        "BEGIN:VALARM",
        "ACTION:AUDIO",
        "TRIGGER:-P1DT30M",
        "END:VALARM",
      ),
    );
    expect(run(text, "Asia/Tokyo").tasks[0].notificationLeadMinutes).toBe(1470);
  });
});

describe("work limits", () => {
  it(
    "fails the whole import beyond its work limit",
    () => {
      const lines = Array.from({ length: 120 }, (_, i) =>
        event(`s${i}`, "DTSTART;VALUE=DATE:20240229", "RRULE:FREQ=MONTHLY;BYMONTHDAY=29;COUNT=300"),
      ).flat();
      expect(failure(calendar(...lines))).toBe(
        "too-large: Calendar needs more work than the import limit.",
      );
    },
    LARGE_FILE_TIMEOUT,
  );
});
