import { useDarkAppearance } from "../theme/useDarkAppearance";

export const MASCOT_MOODS = [
  "idle",
  "happy",
  "thinking",
  "sleepy",
  "alert",
  "concerned",
  "excited",
  "sad",
  "angry",
  "cookieFeast",
  "streakLegend",
  "melt",
  "expenseShock",
  "plead",
  "cool",
  "cry",
  "goodnightBlanket",
  "celebrate",
] as const;

export type MascotMood = (typeof MASCOT_MOODS)[number];

// The image addresses by file name ("idle-light"), as the build serves them.
const IMAGES: Record<string, string> = Object.fromEntries(
  Object.entries(
    import.meta.glob<string>("./images/*.png", { eager: true, import: "default", query: "?url" }),
  ).map(([file, url]) => [file.slice(file.lastIndexOf("/") + 1, -".png".length), url]),
);

export function mascotImage(mood: string, dark: boolean): string {
  const known = (MASCOT_MOODS as readonly string[]).includes(mood) ? mood : "idle";
  return IMAGES[`${known}-${dark ? "dark" : "light"}`];
}

// The mascot in a mood, drawn for the current appearance; an unknown mood shows "idle".
export function Mascot({ mood }: { mood: string }) {
  const dark = useDarkAppearance();
  return (
    <svg className={`mascot mascot--${mood}`} viewBox="0 0 120 120" aria-hidden="true">
      <image
        href={mascotImage(mood, dark)}
        x={0}
        y={0}
        width={120}
        height={120}
        preserveAspectRatio="xMidYMid meet"
      />
    </svg>
  );
}
