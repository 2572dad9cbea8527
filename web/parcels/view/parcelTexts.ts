// The parcels page's texts from the locale tables, with the English text as the last resort.
import { fillPlaceholders, translate } from "../../shell/localisation";

export type ParcelText = (key: string, english: string, values?: Record<string, unknown>) => string;

export function parcelTexts(locale: string): ParcelText {
  return (key, english, values) => fillPlaceholders(translate(locale, key, english), values ?? {});
}
