// Imports a 2,500-row statement and summarises one month of a ledger of 50,000 entries.
// Prints medians; asserts nothing about time.
import { expect, test } from "vitest";
import { normalizeLedgerEntry, type ExpenseEntry } from "../web/money/ledger";
import { budgetStatus, monthSummary } from "../web/money/ledgerSummary";
import { importStatement } from "../web/money/statementImport";

const RUNS = 7;
const NOW = new Date("2026-06-01T00:00:00Z");

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function timed(run: () => void): number {
  const times: number[] = [];
  for (let index = 0; index < RUNS; index += 1) {
    const start = performance.now();
    run();
    times.push(performance.now() - start);
  }
  return median(times);
}

function wechatStatement(rows: number): string {
  const lines = [
    "交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,交易单号,商户单号,备注",
  ];
  for (let index = 0; index < rows; index += 1) {
    const day = String((index % 28) + 1).padStart(2, "0");
    lines.push(
      `2026-05-${day} 12:${String(index % 60).padStart(2, "0")}:00,商户消费,星巴克${index},拿铁,支出,¥${(index % 90) + 10}.50,零钱,支付成功,42000012342026${String(index).padStart(8, "0")},M${index},/`,
    );
  }
  return lines.join("\n");
}

function ledgerEntries(count: number): Record<string, ExpenseEntry> {
  const entries: Record<string, ExpenseEntry> = {};
  const currencies = ["TWD", "TWD", "TWD", "USD", "JPY"];
  for (let index = 0; index < count; index += 1) {
    const entry = normalizeLedgerEntry({
      id: `00000000-0000-4000-8000-${String(index).padStart(12, "0")}`,
      day: `20${22 + (index % 5)}-${String((index % 12) + 1).padStart(2, "0")}-${String((index % 28) + 1).padStart(2, "0")}`,
      direction: index % 7 === 0 ? "income" : "expense",
      amountMinor: 100 + (index % 5000),
      currency: currencies[index % currencies.length],
      category: index % 7 === 0 ? "salary" : "food",
      title: `Entry ${index}`,
      minute: index % 1440,
      updatedAt: "2026-01-01T00:00:00Z",
    })!;
    entries[entry.id] = entry;
  }
  return entries;
}

test("money ledger figures", () => {
  const statement = wechatStatement(2500);
  const imported = importStatement(statement, NOW);
  expect(imported.candidates).toHaveLength(2500);
  const importMs = timed(() => importStatement(statement, NOW));

  const entries = ledgerEntries(50_000);
  const options = { currencyMode: "all" as const };
  const budget = { amountMinor: 5_000_000, currency: "TWD" };
  const summarize = (ledgerEntries: Record<string, ExpenseEntry>) => {
    monthSummary(ledgerEntries, "2026-05", "TWD", options);
    budgetStatus(ledgerEntries, "2026-05", budget, options);
  };
  // A new ledger value each run (after every change), then the same value again (the page
  // drawn again without a change).
  const copies = Array.from({ length: RUNS }, () => ({ ...entries }));
  let copy = 0;
  const firstMs = timed(() => summarize(copies[copy++]));
  const againMs = timed(() => summarize(entries));

  console.log(`money: import of a 2,500-row statement: ${importMs.toFixed(1)} ms (aim 200 ms)`);
  console.log(
    `money: month summary and budget over 50,000 entries: ${firstMs.toFixed(1)} ms for a new ledger value, ${againMs.toFixed(1)} ms for the same one again (aim 50 ms)`,
  );
});
