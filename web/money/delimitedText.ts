// A strict reader of delimited text (CSV and its tab and semicolon kin) for statement files.
import { StatementImportError } from "./statementError";

export const STATEMENT_TEXT_LIMIT = 1_048_576;
export const STATEMENT_PARSE_ROW_LIMIT = 2_600;
export const STATEMENT_CELL_LIMIT = 128;
export const STATEMENT_CELL_LENGTH = 5_000;

function isBlank(char: string): boolean {
  return char === " " || char === "\t";
}

export function parseDelimited(text: string, delimiter: string): string[][] {
  if (text.length > STATEMENT_TEXT_LIMIT) throw new StatementImportError("tooLarge");
  if (text.includes("\u0000") || text.includes("\uFFFD"))
    throw new StatementImportError("encoding");
  const rows: string[][] = [];
  let row: string[] = [];
  let cell = "";
  let quoted = false;
  let closed = false;

  const endCell = () => {
    const value = cell.trim();
    if (value.length > STATEMENT_CELL_LENGTH) throw new StatementImportError("format");
    row.push(value);
    if (row.length > STATEMENT_CELL_LIMIT) throw new StatementImportError("format");
    cell = "";
    closed = false;
  };
  const endRow = () => {
    endCell();
    if (row.some((value) => value !== "")) {
      rows.push(row);
      if (rows.length > STATEMENT_PARSE_ROW_LIMIT) throw new StatementImportError("tooLarge");
    }
    row = [];
  };

  for (let index = 0; index < text.length; index += 1) {
    const char = text[index];
    if (quoted) {
      if (char !== '"') cell += char;
      else if (text[index + 1] === '"') {
        cell += '"';
        index += 1;
      } else {
        quoted = false;
        closed = true;
      }
    } else if (char === delimiter) {
      endCell();
    } else if (char === "\r" || char === "\n") {
      if (char === "\r" && text[index + 1] === "\n") index += 1;
      endRow();
    } else if (closed) {
      if (!isBlank(char)) throw new StatementImportError("format");
    } else if (char === '"') {
      if (cell.trim() !== "") throw new StatementImportError("format");
      cell = "";
      quoted = true;
    } else {
      cell += char;
    }
  }
  if (quoted) throw new StatementImportError("format");
  if (cell !== "" || row.length > 0 || closed) endRow();
  return rows;
}
