import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { guessMoneyCategory } from "./categoryGuess";
import { parseDelimited } from "./delimitedText";
import { EMPTY_EXPENSE_LEDGER } from "./ledger";
import {
  cleanStatementTitle,
  importStatement,
  parseStatementAmount,
  parseZoneOffset,
  STATEMENT_BYTE_LIMIT,
  StatementImportError,
} from "./statementImport";
import { addImportedCandidates } from "./statementLedger";

const NOW = new Date("2024-06-01T00:00:00Z");
const fixture = (name: string) =>
  new Uint8Array(readFileSync(new URL(`./fixtures/${name}`, import.meta.url)));

function importError(run: () => unknown): string {
  try {
    run();
  } catch (error) {
    if (error instanceof StatementImportError) return error.code;
    throw error;
  }
  return "none";
}

describe("wallet statements", () => {
  it("reads a WeChat Pay export after its preamble, at UTC+8", () => {
    const result = importStatement(fixture("wechat-pay.csv"), NOW);
    expect(result.source).toBe("wechat");
    expect(result.skipped).toBe(4);
    expect(result.candidates).toEqual([
      {
        day: "2024-05-01",
        minute: 30,
        initialVersionAt: "2024-04-30T16:30:00.000Z",
        title: "星巴克",
        direction: "expense",
        currency: "CNY",
        amountMinor: 3200,
        category: "food",
        source: "payment",
        transactionId: "4200001234202405010030123456",
        key: "4200001234202405010030123456",
      },
      expect.objectContaining({ title: "午餐便当", amountMinor: 1850, category: "food" }),
      expect.objectContaining({ title: "WeChat Pay", amountMinor: 123300, category: "other" }),
    ]);
  });

  it("decodes an Alipay export written in GBK", () => {
    const result = importStatement(fixture("alipay-gbk.csv"), NOW);
    expect(result.source).toBe("alipay");
    expect(result.skipped).toBe(2);
    expect(result.candidates.map((c) => [c.title, c.amountMinor, c.category, c.minute])).toEqual([
      ["肯德基", 3990, "food", 825],
      ["淘宝商家", 6000, "shopping", 540],
    ]);
  });

  it("finds the header within the first 100 rows only", () => {
    const header = "交易时间,交易类型,交易对方,收/支,金额(元),当前状态,交易单号\n";
    const row = "2024-05-01 10:00,商户消费,Shop,支出,¥1.00,支付成功,420000123456\n";
    expect(importStatement("x\n".repeat(99) + header + row, NOW).candidates).toHaveLength(1);
    expect(importError(() => importStatement("x\n".repeat(100) + header + row, NOW))).toBe(
      "format",
    );
  });

  it("refuses a file that is neither UTF-8 nor GB18030", () => {
    expect(
      importError(() => importStatement(new Uint8Array([0x44, 0x61, 0xff, 0xff, 0x2c]), NOW)),
    ).toBe("encoding");
  });
});

describe("PayPal statements", () => {
  it("reads day-first dates when the file shows them, with the row's zone", () => {
    const result = importStatement(fixture("paypal.csv"), NOW);
    expect(result.source).toBe("paypal");
    expect(result.skipped).toBe(3);
    expect(
      result.candidates.map((c) => [c.day, c.initialVersionAt, c.amountMinor, c.title, c.category]),
    ).toEqual([
      ["2024-04-03", "2024-04-03T12:22:05.000Z", 123456, "Course textbook", "learning"],
      ["2024-04-25", "2024-04-25T07:10:00.000Z", 1250, "Bus Company", "transport"],
    ]);
  });

  it("skips ambiguous dates in a file without a day order and reads equal numbers", () => {
    const text =
      "Date,Time,TimeZone,Name,Type,Status,Currency,Gross,Transaction ID\n" +
      "04/04/2024,10:00:00,UTC,Shop,Website Payment,Completed,USD,-1.00,AAAAAA1\n" +
      "03/05/2024,10:00:00,UTC,Shop,Website Payment,Completed,USD,-2.00,AAAAAA2\n";
    const result = importStatement(text, NOW);
    expect(result.candidates.map((c) => c.day)).toEqual(["2024-04-04"]);
    expect(result.skipped).toBe(1);
  });
});

describe("generic statements", () => {
  it("reads an English bank export and skips incomes, transfers, pending and future rows", () => {
    const result = importStatement(fixture("generic-bank.csv"), NOW);
    expect(result.source).toBe("generic");
    expect(result.skipped).toBe(5);
    expect(result.candidates.map((c) => [c.title, c.amountMinor, c.category, c.key])).toEqual([
      ["Coffee beans", 1240, "food", 'row:["2024-05-01",495,"USD",1240,"Coffee beans"]:1'],
      ["Parking garage", 800, "transport", 'row:["2024-05-02",null,"USD",800,"Parking garage"]:1'],
      ["Parking garage", 800, "transport", 'row:["2024-05-02",null,"USD",800,"Parking garage"]:2'],
      ["Monthly pass", 4000, "shopping", 'row:["2024-05-03",null,"USD",4000,"Monthly pass"]:1'],
    ]);
    expect(result.candidates[0].note).toBe("=cmd|' /C calc'!A0");
  });

  it("adds a re-imported statement nothing twice, but keeps identical rows apart", () => {
    const { source, candidates } = importStatement(fixture("generic-bank.csv"), NOW);
    const first = addImportedCandidates(EMPTY_EXPENSE_LEDGER, source, candidates, "TWD");
    expect(first.added).toBe(4);
    expect(Object.keys(first.ledger.entries)).toHaveLength(4);
    const second = addImportedCandidates(first.ledger, source, candidates, "TWD");
    expect(second).toEqual({ ledger: first.ledger, added: 0, skipped: 4 });
    const entry = Object.values(first.ledger.entries).find((e) => e.title === "Coffee beans")!;
    expect(entry).toMatchObject({ source: "payment", minute: 495, updatedAt: entry.createdAt });
  });
});

describe("limits and the delimited reader", () => {
  it.each([
    ["an unterminated quote", 'a,"b\n', "format"],
    ["text after a closing quote", 'a,"b"c\n', "format"],
    ["a quote after text", 'a,b"c"\n', "format"],
    ["129 cells", "a,".repeat(128) + "a\n", "format"],
    ["a cell over 5000 characters", "a," + "b".repeat(5001) + "\n", "format"],
    ["a NUL character", "a,b\u0000\n", "encoding"],
    ["a replacement character", "a,\uFFFD\n", "encoding"],
    ["2601 rows", "a,b\n".repeat(2601), "tooLarge"],
  ])("refuses %s", (_name, text, code) => {
    expect(importError(() => parseDelimited(text, ","))).toBe(code);
  });

  it("reads quoted cells with doubled quotes, line breaks and blanks around them", () => {
    expect(parseDelimited(' "a ""x""\nb" ,c\r\n\r\n,\n d ', ",")).toEqual([
      ['a "x"\nb', "c"],
      ["d"],
    ]);
  });

  it("refuses a repeated header name, too many rows and too many bytes", () => {
    expect(importError(() => importStatement("Date,Title,Amount,Currency,Title\n", NOW))).toBe(
      "format",
    );
    const rows = "2024-05-01,x,-1,USD\n".repeat(2501);
    expect(importError(() => importStatement(`Date,Title,Amount,Currency\n${rows}`, NOW))).toBe(
      "tooLarge",
    );
    expect(importError(() => importStatement(new Uint8Array(STATEMENT_BYTE_LIMIT + 1), NOW))).toBe(
      "tooLarge",
    );
  });

  it("accepts a GBK file of exactly the byte limit, larger than that once decoded", () => {
    // Node has no GBK encoder: the header and one title by hand, the rest is ASCII.
    const header = [
      0xc8, 0xd5, 0xc6, 0xda, 0x2c, 0xb7, 0xd6, 0xc0, 0xe0, 0x2c, 0xc3, 0xfb, 0xb3, 0xc6, 0x2c,
      0xbd, 0xf0, 0xb6, 0xee, 0x2c, 0xb1, 0xd2, 0xd6, 0xd6, 0x2c, 0xb1, 0xb8, 0xd7, 0xa2, 0x0a,
    ];
    const rowStart = [
      ...new TextEncoder().encode("2024-05-01,,"),
      0xce,
      0xe7,
      0xb7,
      0xb9,
      ...new TextEncoder().encode(",-1.00,CNY,"),
    ];
    const rows = 2000;
    const noteLength =
      Math.floor((STATEMENT_BYTE_LIMIT - header.length) / rows) - rowStart.length - 1;
    const file = new Uint8Array(STATEMENT_BYTE_LIMIT).fill(0x6e);
    file.set(header, 0);
    let at = header.length;
    for (let index = 0; index < rows; index += 1) {
      file.set(rowStart, at);
      at += rowStart.length + noteLength;
      if (index < rows - 1) file[at++] = 0x0a;
    }
    file[STATEMENT_BYTE_LIMIT - 1] = 0x0a;
    const result = importStatement(file, NOW);
    expect(result.candidates).toHaveLength(rows);
    expect(result.candidates[0]).toMatchObject({
      title: "午饭",
      category: "food",
      currency: "CNY",
    });
    expect(
      new TextEncoder().encode(new TextDecoder("gb18030").decode(file)).length,
    ).toBeGreaterThan(STATEMENT_BYTE_LIMIT);
  });
});

describe("cells", () => {
  it.each([
    ["1.234,56", "EUR", 123456],
    ["12,34", "EUR", 1234],
    ["1,234", "USD", 123400],
    ["1,234", "KWD", null],
    ["1,234.5", "USD", 123450],
    ["１２.５０", "USD", 1250],
    ["12,345", "EUR", 1234500],
    ["abc", "USD", null],
    ["12.300", "EUR", null],
    ["12.3000", "USD", null],
    ["12.30", "EUR", 1230],
    ["12.300", "KWD", 12300],
    ["12.0", "JPY", null],
  ])("amount %s in %s", (text, currency, minor) => {
    expect(parseStatementAmount(text, currency)).toBe(minor);
  });

  it.each([
    ["Z", 0],
    ["CEST", 120],
    ["GMT+08:00", 480],
    ["-0330", -210],
    ["+14:00", 840],
    ["+14:30", null],
    ["Europe/Berlin", null],
    ["", null],
  ])("zone %s", (text, offset) => {
    expect(parseZoneOffset(text)).toBe(offset);
  });

  it.each([
    ["'=HYPERLINK(x)", "=HYPERLINK(x)"],
    ["  Corner   shop ", "Corner shop"],
    ["6222 0212 3456 7890", ""],
    ["me@example.com", ""],
    ["https://shop.example", ""],
    ["/", ""],
  ])("title %s", (text, title) => {
    expect(cleanStatementTitle(text)).toBe(title);
  });

  it.each([
    ["Bus ticket", "expense", "transport"],
    ["business dinner", "expense", "food"],
    ["星巴克咖啡", "expense", "food"],
    ["我的咖啡", "expense", "food"],
    ["coffee", "income", "otherIncome"],
    ["Monthly salary", "income", "salary"],
    ["Rent May", "expense", "housing"],
    ["zzz", "expense", "other"],
  ])("guesses %s (%s) as %s", (title, direction, category) => {
    expect(guessMoneyCategory(title, direction).category).toBe(category);
  });
});
