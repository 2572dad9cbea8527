import { useEffect, useState, useSyncExternalStore } from "react";
import { isLocaleReady, loadLocale, localeVersion, subscribeLocales } from "./locales";

// The locale the views render with: the requested one once its table has arrived, until
// then the one shown before, so a change of language never shows half-translated views.
export function useLocale(code: string): string {
  useSyncExternalStore(subscribeLocales, localeVersion, localeVersion);
  const [shown, setShown] = useState(code);
  const ready = isLocaleReady(code);

  useEffect(() => {
    if (!isLocaleReady(code)) void loadLocale(code);
  }, [code]);

  useEffect(() => {
    if (ready && shown !== code) setShown(code);
  }, [ready, shown, code]);

  return ready ? code : shown;
}
