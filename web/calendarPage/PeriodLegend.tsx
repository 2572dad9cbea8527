// What the period dots of the shown days mean: one entry per kind of dot on the grid.
import type { TextLookup } from "../tasks/copy/keyedTexts";
import type { MarkerKind, MarkerMap } from "../trackers/period/calendarMarkers";

const ORDER: MarkerKind[] = ["actual", "predicted", "fertile", "ovulation"];

const LEGEND_KEYS: Record<MarkerKind, string> = {
  actual: "calendar.legendPeriod",
  predicted: "couple.periodCalPredicted",
  fertile: "couple.periodCalFertile",
  ovulation: "couple.periodCalOvulation",
};

/** The kinds of dot the grid shows (each day shows its first marker), in a fixed order. */
export function shownMarkerKinds(markers: MarkerMap): MarkerKind[] {
  const shown = new Set([...markers.values()].map((list) => list[0]?.kind));
  return ORDER.filter((kind) => shown.has(kind));
}

export function PeriodLegend({ markers, text }: { markers: MarkerMap; text: TextLookup }) {
  const kinds = shownMarkerKinds(markers);
  if (kinds.length === 0) return null;
  return (
    <ul className="tw-period-legend">
      {kinds.map((kind) => (
        <li key={kind}>
          <span className={`tw-period-marker tw-period-marker--${kind}`} aria-hidden="true" />
          {text(LEGEND_KEYS[kind])}
        </li>
      ))}
    </ul>
  );
}
