// Stores the candidates of an imported statement in the ledger, once per transaction.
import { upsertLedgerEntry, type ExpenseLedger } from "./ledger";
import { stableUuid } from "./stableId";
import type { ImportCandidate, StatementSource } from "./statementImport";

/** The entry id of an imported payment: the same for the same statement row every time. */
export function importedEntryId(source: StatementSource, key: string): string {
  return stableUuid(`vl-import:${source}:${key}`);
}

/**
 * Adds each candidate whose transaction (or row key) is not in the ledger yet; the others
 * are counted as skipped.
 */
export function addImportedCandidates(
  ledger: ExpenseLedger,
  source: StatementSource,
  candidates: readonly ImportCandidate[],
  homeCurrency: string,
): { ledger: ExpenseLedger; added: number; skipped: number } {
  let result = ledger;
  let added = 0;
  let skipped = 0;
  for (const candidate of candidates) {
    const id = importedEntryId(source, candidate.key);
    if (result.entries[id]) {
      skipped += 1;
      continue;
    }
    const next = upsertLedgerEntry(
      result,
      {
        id,
        day: candidate.day,
        minute: candidate.minute,
        direction: candidate.direction,
        amountMinor: candidate.amountMinor,
        currency: candidate.currency || homeCurrency,
        category: candidate.category,
        title: candidate.title,
        note: candidate.note,
        source: candidate.source,
        createdAt: candidate.initialVersionAt,
        updatedAt: candidate.initialVersionAt,
      },
      candidate.initialVersionAt,
    );
    if (next === result) skipped += 1;
    else added += 1;
    result = next;
  }
  return { ledger: result, added, skipped };
}
