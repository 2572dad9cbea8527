// Feeds the pickup-code recognizer adversarial texts of the full 4,000 characters and prints
// the median time of each and the worst of them; asserts nothing about time.
import { test } from "vitest";
import { recognizePickupCodes } from "../web/parcels/recognizer/recognizePickupCodes";

const LIMIT = 4000;
const fill = (piece: string) => piece.repeat(Math.ceil(LIMIT / piece.length)).slice(0, LIMIT);

const TEXTS: Record<string, string> = {
  digits: fill("1234567890"),
  dashes: fill("-"),
  "digit runs joined by dashes": fill("12-"),
  "labels without codes": fill("取件码："),
  "labels with blanks": fill("取件码      "),
  "arrival words without stations": fill("已到达在于"),
  "station words": fill("菜鸟驿站"),
  "address units": fill("上海市路88号"),
  "mixed scripts": fill("A1-驿站 取件 ab 12 「【"),
  "lines of codes": fill("A1-2-3\n取件码\n"),
  "spelled digits": fill("取件码一二三四五六七八九"),
  blanks: fill(" "),
  brackets: fill("【a】"),
};

test("parcel recognizer worst cases", () => {
  const rows: string[] = [];
  let worst = 0;
  for (const [name, text] of Object.entries(TEXTS)) {
    const times: number[] = [];
    for (let run = 0; run < 7; run += 1) {
      const start = performance.now();
      recognizePickupCodes(text);
      times.push(performance.now() - start);
    }
    const median = times.sort((a, b) => a - b)[3];
    worst = Math.max(worst, median);
    rows.push(`  ${name}: ${median.toFixed(1)} ms`);
  }
  console.log(
    `parcel recognizer, 4,000-character adversarial texts: worst ${worst.toFixed(1)} ms (aim <= 20)`,
  );
  console.log(rows.join("\n"));
});
