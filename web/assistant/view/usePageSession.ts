// What every part of the assistant page shares: the owner it was built for, whether it is
// still current, the busy flag, the status and error lines and the one exclusive run.
import { useEffect, useMemo, useRef, useState } from "react";
import type { WorkspaceStore } from "../../tasks/store/workspaceStore";
import type { Account } from "../../tasks/workspaceTypes";
import { errorLine, type ErrorLine } from "./errorLine";
import { createExclusiveRun, type ExclusiveRun } from "./exclusiveRun";

export interface PageSession {
  owner: string;
  busy: boolean;
  status: string;
  error: ErrorLine | null;
  setStatus(text: string): void;
  setError(line: ErrorLine | null): void;
  /** Shows the failure's text on the error line. */
  fail(failure: unknown): void;
  /** Whether the page is mounted and the workspace's owner is still the one it was built for. */
  isCurrent(): boolean;
  /** The owner's account record as stored now. */
  account(): Account;
  /** Replaces the owner's account in one store update; does nothing after a switch of owner. */
  replaceAccount(next: Account): void;
  runner: ExclusiveRun;
}

export function usePageSession(store: WorkspaceStore, locale: string): PageSession {
  const [owner] = useState(() => store.getSnapshot().data.owner);
  const [busy, setBusy] = useState(false);
  const [status, setStatus] = useState("");
  const [error, setError] = useState<ErrorLine | null>(null);
  const mounted = useRef(true);
  const localeRef = useRef(locale);
  localeRef.current = locale;

  const session = useMemo(() => {
    const isCurrent = () => mounted.current && store.getSnapshot().data.owner === owner;
    const runner = createExclusiveRun({
      isCurrent,
      setBusy,
      setError: (failure) =>
        setError(failure === null ? null : errorLine(failure, localeRef.current)),
      setStatus,
    });
    return {
      owner,
      isCurrent,
      account: () => store.getSnapshot().data.accounts[owner],
      replaceAccount: (next: Account) =>
        store.update((document) =>
          document.owner === owner
            ? { ...document, accounts: { ...document.accounts, [owner]: next } }
            : document,
        ),
      runner,
    };
  }, [store, owner]);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      session.runner.abort();
    };
  }, [session]);

  const fail = (failure: unknown) => setError(errorLine(failure, locale));
  return { ...session, busy, status, error, setStatus, setError, fail };
}
