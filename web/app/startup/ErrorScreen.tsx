import { useEffect, useSyncExternalStore } from "react";
import { loadLocale, localeVersion, subscribeLocales } from "../../shell/localisation";
import { applyLocale } from "../../shell/theme/rootAttributes";
import { bootErrorTexts, bootLocale, renderErrorTexts } from "./bootTexts";

// The screen of a page that cannot go on (its stored data could not be read, or a view
// failed to render): a heading, a paragraph, the primary action and a quit button, in the
// language of the web view's preferred languages. The Simplified Chinese forms come with
// that language's texts, which the screen fetches when they are not there yet.
export function ErrorScreen({
  kind,
  onPrimary,
  onQuit,
}: {
  kind: "boot" | "render";
  onPrimary: () => void;
  onQuit: () => void;
}) {
  useSyncExternalStore(subscribeLocales, localeVersion, localeVersion);
  const locale = bootLocale();
  useEffect(() => void loadLocale(locale), [locale]);
  const texts = kind === "boot" ? bootErrorTexts(locale) : renderErrorTexts(locale);
  useEffect(() => applyLocale(locale), [locale]);
  return (
    <main className="boot-error" role="alert">
      <h1>{texts.title}</h1>
      <p>{texts.body}</p>
      <button type="button" className="primary" onClick={onPrimary}>
        {texts.primary}
      </button>
      <button type="button" onClick={onQuit}>
        {texts.quit}
      </button>
    </main>
  );
}
