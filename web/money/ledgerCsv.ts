// The CSV export of one month of the money ledger, safe to open in a spreadsheet.
import { formatAmountPlain } from "./currency";
import type { ExpenseEntry } from "./ledger";

export interface LedgerCsvLabels {
  date: string;
  category: string;
  title: string;
  amount: string;
  currency: string;
  note: string;
  categoryName: (category: string) => string;
}

/** One escaped cell: formula-like text gets a leading apostrophe, then CSV quoting. */
export function csvCell(value: string): string {
  const guarded = /^[=+\-@\t\r]/.test(value) ? `'${value}` : value;
  return /[",\r\n]/.test(guarded) ? `"${guarded.replaceAll('"', '""')}"` : guarded;
}

function pad2(value: number): string {
  return String(value).padStart(2, "0");
}

function byDayMinuteCreated(a: ExpenseEntry, b: ExpenseEntry): number {
  if (a.day !== b.day) return a.day < b.day ? -1 : 1;
  const minute = (a.minute ?? -1) - (b.minute ?? -1);
  if (minute !== 0) return minute;
  return a.createdAt < b.createdAt ? -1 : a.createdAt > b.createdAt ? 1 : 0;
}

export function exportLedgerCsv(
  entries: Readonly<Record<string, ExpenseEntry>> | readonly ExpenseEntry[],
  month: string,
  labels: LedgerCsvLabels,
): string {
  const list = (Array.isArray(entries) ? entries : Object.values(entries)) as ExpenseEntry[];
  const rows = list.filter((entry) => entry.day.startsWith(`${month}-`)).sort(byDayMinuteCreated);
  const lines = [
    [labels.date, labels.category, labels.title, labels.amount, labels.currency, labels.note]
      .map(csvCell)
      .join(","),
  ];
  for (const entry of rows) {
    const when =
      entry.minute === undefined
        ? entry.day
        : `${entry.day} ${pad2(Math.floor(entry.minute / 60))}:${pad2(entry.minute % 60)}`;
    const amount = formatAmountPlain(entry.amountMinor, entry.currency);
    lines.push(
      [
        csvCell(when),
        csvCell(labels.categoryName(entry.category)),
        csvCell(entry.title),
        entry.direction === "expense" ? `-${amount}` : amount,
        csvCell(entry.currency),
        csvCell(entry.note ?? ""),
      ].join(","),
    );
  }
  return `\uFEFF${lines.join("\r\n")}\r\n`;
}
