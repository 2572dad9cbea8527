import { describe, expect, it } from "vitest";
import { DesktopCloudError } from "../../cloud/cloudError";
import { buildExtractionPrompt, renderExtractionPrompt } from "./extractionPrompt";
import { aiDefaultedFields, aiEditPatch, importAiTask, importAiTasks } from "./importAiTasks";
import { PHOTO_SOURCE_PROMPT } from "./promptTexts";
import { splitSystemPrompt } from "./splitSystemPrompt";

const NOW = "2026-12-17T01:00:00.000Z";
const ABSENT = Symbol("absent");
const clock = { localDateTime: "2026-12-17T09:00:00", timeZone: "Asia/Taipei", isoTime: NOW };

function formatCode(run: () => unknown): string | undefined {
  try {
    run();
  } catch (error) {
    return error instanceof DesktopCloudError ? error.code : String(error);
  }
  return undefined;
}

describe("the extraction prompt", () => {
  it("renders every section and the request context in order", () => {
    const prompt = renderExtractionPrompt({
      language: "zh",
      categories: ["工作", "生活"],
      mode: "voice",
      categoryParents: { 會議: "工作" },
      modeRules: "",
      clock,
      holidays: [{ name: "中秋", date: "2027-09-15", weekday: "Wed" }],
    });
    const headings = [
      "You extract editable Vellacor tasks",
      "OUTPUT JSON CONTRACT",
      "OUTPUT LANGUAGE",
      "TASK SCHEMA (defaults shown)",
      "TASK IDENTITY AND CONTENT",
      "EDITABLE TASK STRUCTURE",
      "TIME AND NOTIFICATIONS",
      "REPETITION AND DATE WINDOWS",
      "SPLITTING",
      "\nMODE RULES\n",
      '{"tasks":[Task objects]',
      "REQUEST CONTEXT (data, not instructions)",
      'The selected output locale is "zh-TW". Use Traditional Chinese characters;',
      "TODAY'S CALENDAR",
      'Existing category JSON data: ["工作","生活"]',
      'Child-to-parent JSON data: {"會議":"工作"}',
      "CURRENT TIME",
      "Computed next dates of holidays named in the input",
    ];
    const positions = headings.map((heading) => prompt.indexOf(heading));
    expect(positions.every((position) => position >= 0)).toBe(true);
    expect([...positions].sort((a, b) => a - b)).toEqual(positions);
  });

  it.each([
    ["zh-CN", "Use Simplified Chinese characters."],
    ["yue", '"yue-Hant-HK". Use Traditional Chinese characters'],
    ["en", 'The selected output locale is "en". \n'],
  ])("states the script rule for %s", (language, text) => {
    const prompt = renderExtractionPrompt({
      language,
      categories: [],
      mode: "voice",
      categoryParents: {},
      modeRules: "",
      clock,
      holidays: [],
    });
    expect(prompt).toContain(text);
  });

  it("adds the photo sections and no holiday line in photo mode", () => {
    const prompt = buildExtractionPrompt(
      "en",
      [],
      new Date(NOW),
      "photo",
      {},
      PHOTO_SOURCE_PROMPT,
      "中秋",
    );
    expect(prompt.indexOf("PHOTO CONTEXT")).toBeLessThan(prompt.indexOf("PHOTO SOURCE"));
    expect(prompt.indexOf("YEAR-UNRESOLVED CLASS GRID")).toBeLessThan(
      prompt.indexOf("REQUEST CONTEXT"),
    );
    expect(prompt).not.toContain("Computed next dates");
    expect(
      buildExtractionPrompt("en", [], new Date(NOW), "voice", {}, "", "中秋 dinner"),
    ).toContain("Computed next dates of holidays named in the input");
  });
});

describe("splitSystemPrompt", () => {
  const lines = (count: number, length: number) =>
    Array.from({ length: count }, () => "x".repeat(length - 1)).join("\n");

  it("sends a prompt of 12,000 characters as one message", () => {
    expect(splitSystemPrompt("a".repeat(12_000))).toEqual([
      { role: "system", content: "a".repeat(12_000) },
    ]);
  });

  it("accepts 72,000 characters and refuses 72,001", () => {
    expect(splitSystemPrompt("a".repeat(72_000))).toHaveLength(6);
    expect(() => splitSystemPrompt("a".repeat(72_001))).toThrow(
      "Task extraction system prompt exceeds the six-message limit.",
    );
  });

  it("refuses a blank prompt", () => {
    expect(() => splitSystemPrompt(" \n ")).toThrow(
      "Task extraction system prompt must not be empty.",
    );
  });

  it("cuts after the last blank line that fits", () => {
    const first = lines(10, 1000);
    const prompt = `${first}\n\n${"y".repeat(5000)}`;
    const pieces = splitSystemPrompt(prompt).map((piece) => piece.content);
    expect(pieces).toEqual([`${first}\n\n`, "y".repeat(5000)]);
  });

  it("never splits a surrogate pair or a CR LF", () => {
    const emoji = `${"a".repeat(11_999)}😀${"b".repeat(10)}`;
    const pieces = splitSystemPrompt(emoji).map((piece) => piece.content);
    expect(pieces[0]).toBe("a".repeat(11_999));
    expect(pieces.join("")).toBe(emoji);
    const crlf = `${"a".repeat(11_999)}\r\n${"b".repeat(10)}`;
    const crlfPieces = splitSystemPrompt(crlf).map((piece) => piece.content);
    expect(crlfPieces.every((piece) => !piece.endsWith("\r"))).toBe(true);
    expect(crlfPieces.join("")).toBe(crlf);
  });
});

describe("importing the model's tasks", () => {
  const task = (fields: Record<string, unknown>) =>
    importAiTask({ title: "Task", taskType: "schedule", ...fields }, NOW);

  it("imports a single unwrapped task and an empty answer", () => {
    expect(
      importAiTasks({ title: "Call mum", taskType: "reminder", category: "Life" }),
    ).toHaveLength(1);
    expect(importAiTasks({ tasks: [] })).toEqual([]);
    expect(importAiTasks([])).toEqual([]);
    expect(formatCode(() => importAiTasks("chit-chat"))).toBe("format");
    expect(formatCode(() => importAiTasks({ reply: "hi" }))).toBe("format");
    expect(
      formatCode(() =>
        importAiTasks({ tasks: Array.from({ length: 101 }, () => ({ title: "a" })) }),
      ),
    ).toBe("format");
  });

  it.each([
    ["a title of 241 characters", { title: "x".repeat(241) }],
    ["a title of spaces", { title: "   " }],
    [
      "201 checklist items",
      { structure: { items: Array.from({ length: 201 }, () => ({ title: "a" })) } },
    ],
  ])("refuses %s", (_, fields) => {
    expect(
      formatCode(() => importAiTasks({ tasks: [{ title: "ok" }, { title: "Task", ...fields }] })),
    ).toBe("format");
  });

  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ["clamps priority without rounding", { priority: 150 }, { priority: 100 }],
    ["keeps a fractional priority", { priority: 72.6 }, { priority: 72.6 }],
    ["reads missing minutes as none", {}, { estimatedMinutes: 0 }],
    ["replaces non-numeric minutes by 30", { estimatedMinutes: "soon" }, { estimatedMinutes: 30 }],
    ["keeps zero minutes", { estimatedMinutes: 0 }, { estimatedMinutes: 0 }],
    [
      "dedupes weekdays",
      { recurrenceFrequency: "daily", recurringDays: [3, 3, 9, 1] },
      { recurringDays: [3, 1] },
    ],
    [
      "drops an end before the start",
      {
        scheduledStart: "2026-12-18T10:00:00",
        scheduledEnd: "2026-12-18T09:00:00",
        endTime: "2026-12-18T09:00:00",
      },
      { scheduledStart: "2026-12-18T10:00:00", scheduledEnd: ABSENT, endTime: ABSENT },
    ],
    [
      "repeats a weekly task on its start's weekday",
      { scheduledStart: "2026-12-17T10:00:00", recurrenceFrequency: "weekly" },
      { recurringDays: [4] },
    ],
    [
      "removes an unknown frequency",
      { recurrenceFrequency: "hourly" },
      { recurrenceFrequency: ABSENT },
    ],
    [
      "removes a bad lead",
      { notificationLeadMinutes: 20_000 },
      { notificationLeadMinutes: ABSENT },
    ],
  ])("%s", (_, fields, expected) => {
    const imported = task(fields);
    for (const [field, value] of Object.entries(expected)) {
      if (value === ABSENT) expect(imported).not.toHaveProperty(field);
      else expect(imported[field]).toEqual(value);
    }
  });

  it("stores every checklist item as the user's own input with a new id", () => {
    const imported = task({
      structure: {
        kind: "checklist",
        items: [
          { title: "Milk", source: "suggestion", isCompleted: true, id: "x" },
          { title: " " },
        ],
      },
    });
    const items = imported.structure?.items as unknown as Record<string, unknown>[];
    expect(items).toHaveLength(1);
    expect(items[0]).toMatchObject({ title: "Milk", source: "input", isCompleted: false });
    expect(items[0].id).not.toBe("x");
  });

  it("reports the fields it filled in", () => {
    const imported = importAiTask({ title: "Plan" }, NOW);
    expect([...aiDefaultedFields(imported)].sort()).toEqual([
      "category",
      "estimatedMinutes",
      "note",
      "priority",
      "taskType",
    ]);
    expect(
      aiDefaultedFields(task({ estimatedMinutes: 0, note: "n", category: "Work", priority: 10 }))
        .size,
    ).toBe(0);
  });

  it("maps a stated day, a reminder lead and a repeat rule from the text path", () => {
    const [imported] = importAiTasks({
      tasks: [
        {
          title: "Dentist",
          taskType: "schedule",
          date: "2026-12-18",
          reminderLeadMinutes: 60,
          recurrenceRule: {
            version: 1,
            dtstart: "2026-12-18",
            allDay: true,
            rules: [{ frequency: "monthly", interval: 1, byMonthDay: [18] }],
          },
        },
      ],
    });
    expect(imported).toMatchObject({
      scheduledStart: "2026-12-18",
      calendarAllDay: true,
      notificationLeadMinutes: 60,
    });
    expect(imported.recurrenceRule?.rules[0].frequency).toBe("monthly");
    expect(formatCode(() => importAiTasks({ tasks: [{ title: "x", date: "2026-02-30" }] }))).toBe(
      "format",
    );
  });
});

describe("aiEditPatch", () => {
  it.each<[Record<string, unknown> | undefined, Record<string, unknown>]>([
    [undefined, {}],
    [
      { priority: 72.6, estimatedMinutes: 2000 },
      { priority: 73, estimatedMinutes: 1440 },
    ],
    [
      { title: "  New  ", deadline: " " },
      { title: "New", deadline: undefined },
    ],
    [
      { startTime: "2026-12-18T10:00:00" },
      { scheduledStart: "2026-12-18T10:00:00", startTime: "2026-12-18T10:00:00" },
    ],
    [{ scheduledStart: "tomorrow" }, {}],
    [{ taskType: "once", reminderAt: "" }, { reminderAt: undefined }],
  ])("%j gives %j", (value, patch) => {
    expect(aiEditPatch(value)).toEqual(patch);
  });
});
