import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { createTask } from "../taskRecord";
import { validateTask } from "../validateTask";
import type { Task } from "../taskTypes";
import { csvCell, parseCsv, unguardCell } from "./csvText";
import { CSV_HEADER, exportTasks } from "./taskExport";
import { importTasks } from "./taskImport";

/** Tests that build files at the size limits do real work; under a loaded CI they need time. */
const LARGE_FILE_TIMEOUT = 30_000;

const NOW = new Date("2025-06-01T08:30:00.000Z");

function task(members: Partial<Task> = {}): Task {
  return createTask({
    id: "t1",
    title: "Write report",
    createdAt: "2025-01-01T08:00:00.000Z",
    updatedAt: "2025-01-02T08:00:00.000Z",
    ...members,
  });
}

function roundTrip(tasks: Task[], format: "json" | "csv", parents?: unknown) {
  return importTasks(exportTasks(tasks, format, NOW, parents), format);
}

/** The export with every id and `updatedAt` (new on import) blanked. */
function withoutIdsAndTimes(text: string, format: "json" | "csv"): string {
  if (format === "json") {
    const document = JSON.parse(text);
    for (const record of document.tasks) {
      record.id = "";
      record.updatedAt = "";
    }
    return JSON.stringify(document);
  }
  const rows = parseCsv(text.slice(1));
  const id = rows[0].indexOf("id");
  const updated = rows[0].indexOf("updatedAt");
  return JSON.stringify(
    rows.slice(1).map((row) => row.filter((_, i) => i !== id && i !== updated)),
  );
}

describe("task export", () => {
  it("writes the JSON envelope with two-space indentation and no final line break", () => {
    const text = exportTasks([task()], "json", NOW, { 工作日: "生活" });
    expect(text.endsWith("}")).toBe(true);
    expect(text.startsWith('{\n  "format": "vellacor.tasks",\n  "version": 1,\n')).toBe(true);
    const document = JSON.parse(text);
    expect(Object.keys(document)).toEqual([
      "format",
      "version",
      "exportedAt",
      "scope",
      "attachmentFilesIncluded",
      "taskCount",
      "tasks",
      "categoryParents",
    ]);
    expect(document).toMatchObject({
      exportedAt: "2025-06-01T08:30:00.000Z",
      scope: "current-account-local-tasks",
      attachmentFilesIncluded: false,
      taskCount: 1,
      categoryParents: { 工作日: "生活" },
    });
  });

  it("writes no tasks as an empty list, and CSV as the mark and the header alone", () => {
    expect(JSON.parse(exportTasks([], "json", NOW))).toMatchObject({ taskCount: 0, tasks: [] });
    expect(JSON.parse(exportTasks([], "json", NOW))).not.toHaveProperty("categoryParents");
    const csv = exportTasks([], "csv", NOW);
    expect(csv).toBe(`\ufeff${CSV_HEADER.map((name) => `"${name}"`).join(",")}\r\n`);
    expect(CSV_HEADER).toHaveLength(41);
  });

  it("writes CSV rows with quoted cells, plain values, JSON lists and CR LF", () => {
    const csv = exportTasks(
      [task({ completedDates: ["2025-01-03"], priority: 70, isCompleted: true, attachments: [] })],
      "csv",
      NOW,
    );
    const lines = csv.split("\r\n");
    expect(lines).toHaveLength(3);
    expect(lines[2]).toBe("");
    const row = parseCsv(lines[1])[0];
    const cell = (name: string) => row[CSV_HEADER.indexOf(name)];
    expect(cell("schema_version")).toBe("1");
    expect(cell("exported_at")).toBe("2025-06-01T08:30:00.000Z");
    expect(cell("priority")).toBe("70");
    expect(cell("isCompleted")).toBe("true");
    expect(cell("completedDates")).toBe('["2025-01-03"]');
    expect(cell("deadline")).toBe("");
    expect(cell("attachment_count")).toBe("0");
    expect(cell("attachment_files_included")).toBe("false");
    expect(lines[1]).toContain('"[""2025-01-03""]"');
  });

  it("exports listed structure members and attachment descriptions, not paths or payments", () => {
    const record = JSON.parse(
      exportTasks(
        [
          task({
            structure: { kind: "checklist", payment: { amount: "3" }, memo: { enabled: true } },
            attachments: [
              {
                id: "a1",
                kind: "photo",
                relativePath: "secret/path.jpg",
                fileName: "p.jpg",
                mimeType: "image/jpeg",
                byteSize: 10,
                createdAt: "2025-01-01T00:00:00.000Z",
              },
            ],
          }),
        ],
        "json",
        NOW,
      ),
    ).tasks[0];
    expect(record.structure).toEqual({ kind: "checklist", memo: { enabled: true } });
    expect(record.attachments).toEqual([
      {
        id: "a1",
        kind: "photo",
        fileName: "p.jpg",
        mimeType: "image/jpeg",
        byteSize: 10,
        createdAt: "2025-01-01T00:00:00.000Z",
      },
    ]);
  });
});

describe("CSV formula guard", () => {
  it.each([
    ["=1+1", `"'=1+1"`],
    ["+SUM(A1)", `"'+SUM(A1)"`],
    ["-2", `"'-2"`],
    ["  @cmd", `"'  @cmd"`],
    ["\t=x", `"'\t=x"`],
    ["'quoted", `"''quoted"`],
    ["plain", `"plain"`],
    ['say "hi", then\r\nleave', `"say ""hi"", then\r\nleave"`],
    ["a=1", `"a=1"`],
  ])("writes %j as %s and reads it back", (text, written) => {
    expect(csvCell(text)).toBe(written);
    expect(unguardCell(parseCsv(written)[0][0])).toBe(text);
  });

  it("keeps a lone apostrophe that no guard put there", () => {
    expect(unguardCell("'hello")).toBe("'hello");
  });

  it("round-trips guarded titles and notes through a CSV file", () => {
    const titles = ["=1+1", "'quoted", 'a "b", c\nd'];
    const tasks = titles.map((title, i) => task({ id: `t${i}`, title, note: "  @note" }));
    const imported = roundTrip(tasks, "csv").tasks;
    expect(imported.map((t) => t.title)).toEqual(titles);
    expect(imported.every((t) => t.note === "  @note")).toBe(true);
  });
});

describe("parseCsv", () => {
  it.each([
    [
      "a,b\r\nc,d\r\n",
      [
        ["a", "b"],
        ["c", "d"],
      ],
    ],
    [
      "a,b\nc,d",
      [
        ["a", "b"],
        ["c", "d"],
      ],
    ],
    [
      "a,b\r\r\n\n,,\nc,d",
      [
        ["a", "b"],
        ["c", "d"],
      ],
    ],
    ['"x""y",z', [['x"y', "z"]]],
    ['a"b"c', [["abc"]]],
    ['"line\r\nbreak"', [["line\r\nbreak"]]],
  ])("reads %j", (text, rows) => {
    expect(parseCsv(text)).toEqual(rows);
  });

  it("fails on an unbalanced quote", () => {
    expect(() => parseCsv('"open,a\n')).toThrow("invalid-csv");
  });
});

describe("task import", () => {
  const zones: Record<string, string> = { 工作日: "生活" };

  it("gives new ids and the import time, and keeps createdAt", () => {
    const text = exportTasks([task()], "json", NOW);
    const first = importTasks(text, "json").tasks[0];
    const second = importTasks(text, "json").tasks[0];
    expect(first.id).not.toBe("t1");
    expect(first.id).not.toBe(second.id);
    expect(first.createdAt).toBe("2025-01-01T08:00:00.000Z");
    expect(Date.parse(first.updatedAt!)).toBeGreaterThan(NOW.getTime());
  });

  it("drops attachments", () => {
    const attachments = [
      {
        id: "a1",
        kind: "photo" as const,
        relativePath: "x",
        fileName: "p.jpg",
        mimeType: "image/jpeg",
        byteSize: 10,
        createdAt: "2025-01-01T00:00:00.000Z",
      },
    ];
    for (const format of ["json", "csv"] as const) {
      expect(roundTrip([task({ attachments })], format).tasks[0].attachments).toBeUndefined();
    }
  });

  it("carries the whole category map in JSON and only used parents in CSV", () => {
    const parents = { 工作日: "生活", 讀書: "健康" };
    const tasks = [task({ category: "工作日" })];
    expect(roundTrip(tasks, "json", parents).categoryParents).toEqual(parents);
    expect(roundTrip(tasks, "csv", parents).categoryParents).toEqual({ 工作日: "生活" });
    expect(roundTrip([task()], "csv", zones)).not.toHaveProperty("categoryParents");
  });

  it("reads a CSV re-saved with LF line ends, reordered and extra columns", () => {
    const rows = parseCsv(
      exportTasks([task({ title: "=1+1", priority: 80 })], "csv", NOW).slice(1),
    );
    const order = [...rows[0].keys()].reverse();
    const text = [...rows.map((row) => [...order.map((i) => row[i]), "extra"])]
      .map((row) => row.map((cell) => `"${cell.replaceAll('"', '""')}"`).join(","))
      .join("\n");
    const [imported] = importTasks(text, "csv").tasks;
    expect(imported).toMatchObject({ title: "=1+1", priority: 80 });
  });

  it.each([
    [
      "exception day",
      '{"tasks":[{"title":"x","recurrenceFrequency":"daily","recurrenceState":{"exceptions":{"__proto__":{"cancelled":true}},"revisions":[]}}]}',
      "invalid-recurrence-state",
    ],
    ["category name", '{"tasks":[],"categoryParents":{"__proto__":"x"}}', "invalid-categories"],
  ])("treats a %s named __proto__ as an entry of its own", (_, members, code) => {
    const text = JSON.stringify({
      format: "vellacor.tasks",
      version: 1,
      attachmentFilesIncluded: false,
      ...JSON.parse(members),
    });
    expect(() => importTasks(text, "json")).toThrow(new Error(code));
    expect(({} as Record<string, unknown>).cancelled).toBeUndefined();
    expect(Object.getPrototypeOf({})).toBe(Object.prototype);
  });

  const envelope = (members: Record<string, unknown>) =>
    JSON.stringify({
      format: "vellacor.tasks",
      version: 1,
      attachmentFilesIncluded: false,
      tasks: [],
      ...members,
    });
  const header = CSV_HEADER.map(csvCell).join(",");

  it.each([
    ["JSON list", "[]", "json", "invalid-import"],
    ["version 2", envelope({ version: 2 }), "json", "unsupported-import"],
    ["attachment files", envelope({ attachmentFilesIncluded: true }), "json", "unsupported-import"],
    ["other format", envelope({ format: "x" }), "json", "unsupported-import"],
    ["tasks not a list", envelope({ tasks: {} }), "json", "invalid-import"],
    ["entry not an object", envelope({ tasks: [1] }), "json", "invalid-task"],
    [
      "bad rule",
      envelope({ tasks: [{ title: "x", recurrenceRule: { version: 9 } }] }),
      "json",
      "invalid-recurrence",
    ],
    [
      "bad state",
      envelope({ tasks: [{ title: "x", recurrenceState: { exceptions: [], revisions: [] } }] }),
      "json",
      "invalid-recurrence-state",
    ],
    [
      "nested state",
      envelope({
        tasks: [
          {
            title: "x",
            recurrenceState: {
              exceptions: { "2025-01-01": { task: { title: "y", recurrenceState: {} } } },
              revisions: [],
            },
          },
        ],
      }),
      "json",
      "nested-recurrence",
    ],
    [
      "categories not sanitised",
      envelope({ categoryParents: { a: "a" } }),
      "json",
      "invalid-categories",
    ],
    ["categories a list", envelope({ categoryParents: [] }), "json", "invalid-categories"],
    ["invalid task", envelope({ tasks: [{ title: "x", priority: "high" }] }), "json", undefined],
    ["no title column", '"schema_version"\r\n"1"\r\n', "csv", "invalid-csv"],
    ["short row", `${header}\r\n"1","x"\r\n`, "csv", "invalid-csv"],
    ["schema 2", `"schema_version","title"\r\n"2","x"\r\n`, "csv", "unsupported-import"],
    [
      "bad boolean",
      `"schema_version","title","isCompleted"\r\n"1","x","yes"\r\n`,
      "csv",
      "invalid-csv",
    ],
    [
      "two parents for one category",
      `"schema_version","title","category","recurrence_json"\r\n"1","x","c","{""categoryParent"":""p""}"\r\n"1","y","c","{""categoryParent"":""q""}"\r\n`,
      "csv",
      "invalid-categories",
    ],
  ] as const)("fails for %s", (_, text, format, code) => {
    const run = () => importTasks(text, format);
    if (code) expect(run).toThrow(new Error(code));
    else expect(run).toThrow();
  });

  it("fails on a text over 31,457,280 characters", () => {
    expect(() => importTasks(" ".repeat(31_457_281), "json")).toThrow("import-too-large");
  });

  it(
    "imports 10,000 tasks and refuses 10,001",
    () => {
      const entry = { title: "x", createdAt: "2025-01-01T00:00:00.000Z" };
      const many = (count: number) =>
        envelope({ tasks: Array.from({ length: count }, () => entry) });
      expect(importTasks(many(10_000), "json").tasks).toHaveLength(10_000);
      expect(() => importTasks(many(10_001), "json")).toThrow("invalid-import");
    },
    LARGE_FILE_TIMEOUT,
  );
});

describe("export, import, export", () => {
  const day = fc
    .date({
      min: new Date("2000-01-01T00:00:00Z"),
      max: new Date("2090-12-31T00:00:00Z"),
      noInvalidDate: true,
    })
    .map((date) => date.toISOString().slice(0, 10));
  const instant = fc
    .date({
      min: new Date("2000-01-01T00:00:00Z"),
      max: new Date("2090-12-31T00:00:00Z"),
      noInvalidDate: true,
    })
    .map((date) => date.toISOString());
  const text = fc.oneof(
    fc.string({ maxLength: 30 }),
    fc.constantFrom("=1+1", "'a", "  @x", "-3", 'q"u,o\nte', "中文標題"),
  );
  const taskArb = fc
    .record(
      {
        title: text,
        note: text,
        priority: fc.integer({ min: 0, max: 100 }),
        estimatedMinutes: fc.integer({ min: 0, max: 600 }),
        isCompleted: fc.boolean(),
        category: fc.constantFrom("", "工作日", "生活"),
        deadline: day,
        location: text,
        completedDates: fc.uniqueArray(day, { maxLength: 3 }),
        shoppingItems: fc.array(text, { maxLength: 3 }),
        createdAt: instant,
        calendarAllDay: fc.boolean(),
        recurrenceFrequency: fc.constantFrom("daily" as const, "weekly" as const),
        recurringDays: fc.uniqueArray(fc.integer({ min: 0, max: 6 }), {
          minLength: 1,
          maxLength: 7,
        }),
        structure: fc.constant({ kind: "checklist" as const, memo: { enabled: true } }),
      },
      { requiredKeys: ["title", "createdAt"] },
    )
    .map((members) => createTask({ ...members, title: members.title.trim() || "t" }))
    .filter((candidate) => {
      try {
        validateTask(candidate);
        return true;
      } catch {
        return false;
      }
    });

  it.each(["json", "csv"] as const)(
    "gives the same %s document apart from ids and times",
    (format) => {
      fc.assert(
        fc.property(fc.array(taskArb, { maxLength: 4 }), (tasks) => {
          const parents = { 工作日: "生活" };
          const first = exportTasks(tasks, format, NOW, parents);
          const imported = importTasks(first, format);
          const second = exportTasks(imported.tasks, format, NOW, imported.categoryParents);
          const expectedParents = format === "json" || tasks.some((t) => t.category === "工作日");
          expect(imported.categoryParents ?? {}).toEqual(expectedParents ? parents : {});
          expect(withoutIdsAndTimes(second, format)).toBe(withoutIdsAndTimes(first, format));
        }),
        { numRuns: 60 },
      );
    },
  );
});
