// CSV cells as written for spreadsheets: quoted, with a guard against cells that a
// spreadsheet would run as a formula, and the reader that undoes both.

/** Leading blanks or control characters, then a character that starts a formula. */
export const CSV_FORMULA_PATTERN = /^[\s\u0000-\u001f]*[=+\-@]/;

/** One cell: an apostrophe before formula-like text (or text already starting with one), quoted. */
export function csvCell(text: string): string {
  const guarded = text.startsWith("'") || CSV_FORMULA_PATTERN.test(text) ? `'${text}` : text;
  return `"${guarded.replaceAll('"', '""')}"`;
}

/** The exact inverse of the guard in `csvCell`. */
export function unguardCell(text: string): string {
  if (!text.startsWith("'")) return text;
  const rest = text.slice(1);
  return rest.startsWith("'") || CSV_FORMULA_PATTERN.test(rest) ? rest : text;
}

/** The rows of a CSV text; rows whose cells are all empty are dropped. Throws "invalid-csv". */
export function parseCsv(text: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let cell = "";
  let quoted = false;
  const endRow = () => {
    row.push(cell);
    if (row.some((value) => value !== "")) rows.push(row);
    row = [];
    cell = "";
  };
  for (let i = 0; i < text.length; i += 1) {
    const char = text[i];
    if (char === '"') {
      if (quoted && text[i + 1] === '"') {
        cell += '"';
        i += 1;
      } else {
        quoted = !quoted;
      }
    } else if (quoted) {
      cell += char;
    } else if (char === ",") {
      row.push(cell);
      cell = "";
    } else if (char === "\n" || char === "\r") {
      if (char === "\r" && text[i + 1] === "\n") i += 1;
      endRow();
    } else {
      cell += char;
    }
  }
  if (quoted) throw new Error("invalid-csv");
  endRow();
  return rows;
}
