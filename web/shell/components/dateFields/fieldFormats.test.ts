import { describe, expect, it } from "vitest";
import {
  datePlaceholder,
  formatDateField,
  formatTimeField,
  parseDateField,
  parseTimeField,
} from "./fieldFormats";

describe("date field text", () => {
  it.each([
    ["en", "12/16/2026", "MM/DD/YYYY"],
    ["zh-TW", "2026/12/16", "年/月/日"],
    ["zh-CN", "2026/12/16", "年/月/日"],
    ["de", "16.12.2026", "DD.MM.YYYY"],
  ])("%s writes a day as %s", (locale, text, placeholder) => {
    expect(formatDateField("2026-12-16", locale)).toBe(text);
    expect(datePlaceholder(locale)).toBe(placeholder);
    expect(parseDateField(text, locale)).toBe("2026-12-16");
  });

  it.each([
    ["en", "3/4/2026", "2026-03-04"],
    ["de", "4.3.2026", "2026-03-04"],
    ["en", "2026-03-04", "2026-03-04"],
    ["zh-TW", "2026 3 4", "2026-03-04"],
    ["en", "2/29/2028", "2028-02-29"],
    ["en", "2/29/2026", null],
    ["en", "13/1/2026", null],
    ["en", "12/16", null],
    ["en", "12/16/26", null],
    ["zh-CN", "", null],
  ])("%s reads %j as %s", (locale, text, day) => {
    expect(parseDateField(text, locale)).toBe(day);
  });

  it("leaves anything that is not a day key empty", () => {
    expect(formatDateField("2026-12", "en")).toBe("");
  });
});

describe("time field text", () => {
  it.each([
    ["24h", "en", "08:05", "08:05"],
    ["24h", "zh-TW", "18:30", "18:30"],
    ["12h", "en", "18:30", "6:30 PM"],
    ["12h", "zh-TW", "18:30", "下午6:30"],
    ["12h", "en", "00:15", "12:15 AM"],
  ] as const)("in the %s clock %s writes %s as %j", (clock, locale, time, text) => {
    expect(formatTimeField(time, clock, locale)).toBe(text);
    expect(parseTimeField(text)).toBe(time);
  });

  it.each([
    ["8", "08:00"],
    ["8:5", "08:05"],
    ["0805", "08:05"],
    ["2030", "20:30"],
    ["20.30", "20:30"],
    ["8 pm", "20:00"],
    ["12 am", "00:00"],
    ["12:30 PM", "12:30"],
    ["上午 9:15", "09:15"],
    ["24:00", null],
    ["8:60", null],
    ["13 pm", null],
    ["8:30:15", null],
    ["soon", null],
  ])("reads %j as %s", (text, time) => {
    expect(parseTimeField(text)).toBe(time);
  });
});
