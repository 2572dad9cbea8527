export const TABLE_FILE: string;
export const FIXED_ROWS: Readonly<Record<string, string>>;
export function collectPieces(files: string[]): Set<string>;
export function buildTable(): string;
export function writeTable(): boolean;
