import { createLocaleStore } from "./localeStore";
import { simplifiedPhrases } from "./simplified";

// One loader per table file in locales/; the build puts every table in a chunk of its own,
// fetched on first use.
const loaders = Object.fromEntries(
  Object.entries(import.meta.glob("../../../locales/*.json", { import: "default" })).map(
    ([file, load]) => [file.slice(file.lastIndexOf("/") + 1, -".json".length), load],
  ),
);

// The supported locale codes, in the order of their code units.
export const SUPPORTED_LOCALES: readonly string[] = Object.keys(loaders).sort((a, b) =>
  a < b ? -1 : a > b ? 1 : 0,
);

// Besides its table, a locale needs the Simplified phrases when it is a Simplified Chinese
// one, and the pieces the features add (the task views' copy tables of its language).
export const {
  addLanguagePiece,
  isLocaleReady,
  loadLocale,
  subscribeLocales,
  localeVersion,
  translate,
} = createLocaleStore(loaders, [simplifiedPhrases]);
