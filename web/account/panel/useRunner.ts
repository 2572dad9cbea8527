// The account panel's runner: one cloud job at a time, with the panel's busy flag, notice
// and error line.
import { useCallback, useRef, useState } from "react";
import { cloudErrorText } from "../../cloud/cloudErrorText";

export type Run = (job: () => Promise<unknown>, notice?: string) => Promise<boolean>;

export function useRunner(locale: string) {
  const [busy, setBusy] = useState(false);
  const [notice, setNotice] = useState("");
  const [error, setError] = useState("");
  const running = useRef(false);
  const run: Run = useCallback(
    async (job, noticeText) => {
      if (running.current) return false;
      running.current = true;
      setBusy(true);
      setNotice("");
      setError("");
      try {
        await job();
        if (noticeText) setNotice(noticeText);
        return true;
      } catch (failure) {
        setError(cloudErrorText(locale, failure));
        return false;
      } finally {
        running.current = false;
        setBusy(false);
      }
    },
    [locale],
  );
  return { busy, notice, error, run, setNotice };
}
