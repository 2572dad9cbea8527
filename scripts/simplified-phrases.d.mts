export const TABLE_FILE: string;
export const FIXED_ROWS: Readonly<Record<string, string>>;
export const MAINLAND_TERMS: Readonly<Record<string, string>>;
export function toMainland(simplified: string): string;
export function collectPieces(files: string[]): Set<string>;
export function buildTable(): string;
export function writeTable(): boolean;
