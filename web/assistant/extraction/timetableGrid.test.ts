import { describe, expect, it } from "vitest";
import {
  checkTimetableGrid,
  columnForBox,
  layoutGridColumns,
  occursAsToken,
  PhotoGridEvidenceError,
  type GridBox,
  type GridColumn,
} from "./timetableGrid";

// Header cells 100 wide and 50 high along the top of the photo.
const header = (weekday: number, index: number, dateText = ""): GridColumn & { box: GridBox } => ({
  weekday,
  dateText,
  box: [index * 100, 0, index * 100 + 90, 50],
});

const card = (overrides: Record<string, unknown> = {}) => ({
  title: "Maths",
  photoGridCard: true,
  photoBox: [210, 100, 280, 200],
  photoWeekday: 3,
  photoDetails: "Ms Chen",
  photoRoom: { text: "B-12", complete: true },
  scheduledStart: "2026-03-04T09:00:00+08:00",
  deadline: "2026-03-04",
  reminderAt: "2026-03-04T08:50:00+08:00",
  recurrenceFrequency: "weekly",
  recurrenceEnabled: true,
  estimatedMinutes: 45,
  ...overrides,
});

function reply(
  overrides: { grid?: Record<string, unknown>; tasks?: unknown[]; fullText?: unknown } = {},
) {
  return JSON.stringify({
    photoGrid: {
      columns: [header(1, 0, "3/2"), header(2, 1, "3/3"), header(3, 2, "3/4")],
      unconfirmedColumnNote: "Day not confirmed",
      unconfirmedRoomNote: "Room not confirmed:",
      ...overrides.grid,
    },
    tasks: overrides.tasks ?? [card()],
    fullText: "fullText" in overrides ? overrides.fullText : "Maths B-12 Ms Chen",
  });
}

const checked = (text: string, locale = "en") => JSON.parse(checkTimetableGrid(text, locale));
const firstTask = (text: string, locale = "en") => checked(text, locale).tasks[0];

describe("checkTimetableGrid", () => {
  it.each([
    ["text that is not JSON", "I could not read the photo."],
    ["a reply without photoGrid", '{"tasks":[{"title":"A"}]}'],
    ["a reply whose photoGrid is null", '{"photoGrid":null,"tasks":[]}'],
  ])("passes %s unchanged", (_, text) => {
    expect(checkTimetableGrid(text, "en")).toBe(text);
  });

  it("rewrites a confirmed class card as an undated class with its weekday and room", () => {
    const task = firstTask("```json\n" + reply() + "\n```");
    expect(task).toMatchObject({
      title: "Maths",
      photoWeekday: 3,
      note: "Wednesday 3/4\nMs Chen",
      location: "B-12",
      taskType: "schedule",
      taskCategory: "schedule",
      template: "class",
      estimatedMinutes: 0,
      recurrenceEnabled: false,
      recurringDays: [],
      shoppingItems: [],
    });
    for (const field of ["scheduledStart", "deadline", "reminderAt", "recurrenceFrequency", "date"])
      expect(task[field]).toBeNull();
  });

  it("names the weekday in the reader's language", () => {
    expect(firstTask(reply(), "zh").note).toBe("星期三 3/4\nMs Chen");
  });

  it("keeps a card that is no class card as it is", () => {
    const footnote = { title: "Bring a calculator", photoGridCard: false, deadline: "2026-03-09" };
    expect(checked(reply({ tasks: [footnote] })).tasks).toEqual([footnote]);
  });

  it.each<[string, Parameters<typeof reply>[0]]>([
    ["8 columns", { grid: { columns: Array.from({ length: 8 }, (_, i) => header(i % 7, i)) } }],
    ["columns that are no list", { grid: { columns: {} } }],
    ["tasks that are no list", { tasks: "none" as unknown as unknown[] }],
    ["a blank column note", { grid: { unconfirmedColumnNote: "  " } }],
    ["a column note of 201 characters", { grid: { unconfirmedColumnNote: "n".repeat(201) } }],
    ["a room note that is a number", { grid: { unconfirmedRoomNote: 4 } }],
    ["a column that is no object", { grid: { columns: [3] } }],
    ["a column date that is no day", { grid: { columns: [header(1, 0, "2/30")] } }],
    ["a column date written as a full date", { grid: { columns: [header(1, 0, "2026-03-02")] } }],
    ["a task without photoGridCard", { tasks: [{ title: "A" }] }],
    ["a class card without photoBox", { tasks: [card({ photoBox: undefined })] }],
    ["a class card without a room", { tasks: [card({ photoRoom: { text: "B-12" } })] }],
    ["details over 1,200 characters", { tasks: [card({ photoDetails: "d".repeat(1201) })] }],
    [
      "a room over 500 characters",
      { tasks: [card({ photoRoom: { text: "r".repeat(501), complete: true } })] },
    ],
  ])("fails for %s", (_, overrides) => {
    const text = reply(overrides).replace('"photoBox":null,', "");
    const error = (() => {
      try {
        checkTimetableGrid(text, "en");
      } catch (thrown) {
        return thrown;
      }
    })();
    expect(error).toBeInstanceOf(PhotoGridEvidenceError);
    expect(error).toMatchObject({
      name: "PhotoGridEvidenceError",
      message: "fields",
      reason: "fields",
    });
  });

  it("accepts a null room note and a card whose photoBox is null", () => {
    const task = firstTask(
      reply({ grid: { unconfirmedRoomNote: null }, tasks: [card({ photoBox: null })] }),
    );
    expect(task).toMatchObject({
      photoWeekday: null,
      note: "Day not confirmed\nMs Chen",
      location: "B-12",
    });
  });

  it("leaves the weekday out when the printed dates disagree with the weekdays", () => {
    const columns = [header(1, 0, "3/1"), header(3, 1, "3/2")];
    const task = firstTask(
      reply({ grid: { columns }, tasks: [card({ photoBox: [110, 100, 180, 200] })] }),
    );
    expect(task.photoWeekday).toBeNull();
    expect(task.note).toBe("Day not confirmed\nMs Chen");
  });

  it("takes no weekday the card's own reading contradicts", () => {
    expect(firstTask(reply({ tasks: [card({ photoWeekday: 2 })] })).photoWeekday).toBeNull();
  });

  it("uses the column note in the heading of an undated column", () => {
    const columns = [header(1, 0), header(2, 1), header(3, 2)];
    expect(firstTask(reply({ grid: { columns } })).note).toBe(
      "Wednesday Day not confirmed\nMs Chen",
    );
  });
});

describe("the room", () => {
  const roomOf = (
    text: string,
    complete = true,
    fullText: unknown = "Maths B-12 Ms Chen",
    details = "Ms Chen",
  ) =>
    firstTask(
      reply({ tasks: [card({ photoRoom: { text, complete }, photoDetails: details })], fullText }),
    );

  it.each([
    ["B-12", "Room B-12", true],
    ["B-12?", "Room B-12?", false],
    ["B-12", "Room AB-12", false],
    ["B-12", "Room B-123", false],
    ["B-12", "Room B-12.5", false],
    ["B-12", "Room B-\n12", true],
    ["Ｂ-12", "Room B-12", true],
    ["B..12", "Room B..12", false],
    ["B-", "Room B-", false],
    ["禮堂", "禮堂 集合", true],
  ])("%s with the transcription %j is confirmed: %s", (room, fullText, confirmed) => {
    const task = roomOf(room, true, fullText);
    expect(task.location).toBe(confirmed ? room : null);
  });

  it("is never confirmed without a transcription or when cut off", () => {
    expect(roomOf("B-12", true, null).location).toBeNull();
    expect(roomOf("B-12", false).location).toBeNull();
  });

  it("adds an unconfirmed room to the details once, with the room note", () => {
    expect(roomOf("C-7").note).toBe("Wednesday 3/4\nMs Chen\nRoom not confirmed: C-7");
    expect(roomOf("C-7", true, "", "Ms Chen\nRoom not confirmed: C-7").note).toBe(
      "Wednesday 3/4\nMs Chen\nRoom not confirmed: C-7",
    );
    expect(roomOf("C-7", false, "", "Ms Chen, C-7").note).toBe("Wednesday 3/4\nMs Chen, C-7");
  });

  it("matches whole tokens only", () => {
    expect(occursAsToken("B-12", "in B-12.")).toBe(true);
    expect(occursAsToken("B-12", "in B-12-3")).toBe(false);
    expect(occursAsToken("B-12", "in .B-12")).toBe(false);
  });
});

describe("layoutGridColumns", () => {
  const dated = (weekdays: number[], dates: string[]) =>
    weekdays.map((weekday, index) => header(weekday, index, dates[index]));

  it.each([
    ["the turn of the year", [3, 4, 5], ["12/30", "12/31", "1/1"]],
    ["the end of February in a common year", [1, 2], ["2/28", "3/1"]],
    ["the leap day", [1, 2, 3], ["2/28", "2/29", "3/1"]],
    ["a gap over the weekend", [5, 1], ["3/6", "3/9"]],
  ])("lays out columns across %s", (_, weekdays, dates) => {
    expect(layoutGridColumns(dated(weekdays, dates))).toBeDefined();
  });

  it.each([
    ["no columns", []],
    ["two columns with one weekday", [header(1, 0), header(1, 1)]],
    ["a weekday of 7", [header(7, 0)]],
    ["a column without a box", [{ weekday: 1, dateText: "" }]],
    ["dates over a week apart", dated([1, 2], ["3/2", "3/10"])],
    [
      "a box far below the row",
      [header(1, 0), header(2, 1), { ...header(3, 2), box: [200, 400, 290, 450] }],
    ],
    ["overlapping boxes", [header(1, 0), { ...header(2, 1), box: [50, 0, 140, 50] }]],
  ] as [string, GridColumn[]][])("gives no layout for %s", (_, columns) => {
    expect(layoutGridColumns(columns)).toBeUndefined();
  });

  it("bounds each column between its neighbours' midpoints and the spacing", () => {
    const layout = layoutGridColumns([header(1, 0), header(2, 1), header(4, 2)])!;
    // Centres 45, 145, 245: the gap of two days makes the spacing 50.
    expect(layout.spacing).toBe(50);
    expect(layout.columns.map(({ left, right }) => [left, right])).toEqual([
      [20, 70],
      [120, 170],
      [220, 270],
    ]);
  });
});

describe("columnForBox", () => {
  const layout = layoutGridColumns([header(1, 0), header(2, 1), header(3, 2)])!;

  it.each([
    ["a card inside one column", [110, 100, 180, 200], 2],
    ["a card in the header row", [110, 10, 180, 40], undefined],
    ["a card wider than 1.2 spacings", [100, 100, 250, 200], undefined],
    ["a card on the line between two columns", [60, 100, 130, 200], undefined],
  ])("places %s", (_, box, weekday) => {
    expect(columnForBox(box as unknown as GridBox, layout)?.weekday).toBe(weekday);
  });
});
