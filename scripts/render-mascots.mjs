#!/usr/bin/env node
// Draws the mascot, Dorvo, in its 18 moods for light and for dark surroundings, and
// renders each drawing to a 384 × 384 RGBA PNG with rsvg-convert (Debian's librsvg2-bin).
// The PNGs are committed; run this again only after changing a drawing.
//
//   node scripts/render-mascots.mjs
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const OUT = path.join(path.dirname(fileURLToPath(import.meta.url)), "../web/shell/mascot/images");
const SIZE = 384;

const PALETTES = {
  light: {
    outline: "#1d3a36",
    body: "#86dcc9",
    shade: "#62c6b0",
    belly: "#dcf6ee",
    leaf: "#4caf6e",
    cheek: "#f7a1b5",
    ink: "#17302c",
    mark: "#475569",
    shadow: "#0000001c",
  },
  dark: {
    outline: "#d3f7ee",
    body: "#66d3bc",
    shade: "#3fa993",
    belly: "#c4efe4",
    leaf: "#74d694",
    cheek: "#f493b0",
    ink: "#0f231f",
    mark: "#e2e8f0",
    shadow: "#ffffff14",
  },
};

// Everything is drawn in a 120 × 120 box; the body sits around (60, 66).
const BODY = "M60 30C84 30 97 48 97 68C97 89 81 99 60 99C39 99 23 89 23 68C23 48 36 30 60 30Z";

function eye(x, y, p, r = 4.2) {
  return `<circle cx="${x}" cy="${y}" r="${r}" fill="${p.ink}"/><circle cx="${x + r * 0.35}" cy="${y - r * 0.38}" r="${r * 0.32}" fill="#fff"/>`;
}
const eyes = (p, r) => eye(48, 62, p, r) + eye(72, 62, p, r);
const stroke = (d, color, width = 2.2) =>
  `<path d="${d}" fill="none" stroke="${color}" stroke-width="${width}" stroke-linecap="round" stroke-linejoin="round"/>`;
const fill = (d, color) => `<path d="${d}" fill="${color}"/>`;
const cheeks = (p) =>
  `<ellipse cx="39" cy="73" rx="5.5" ry="3.2" fill="${p.cheek}" opacity=".7"/><ellipse cx="81" cy="73" rx="5.5" ry="3.2" fill="${p.cheek}" opacity=".7"/>`;
const smile = (p) => stroke("M54 74Q60 79 66 74", p.ink);
const happyEyes = (p) =>
  stroke("M43.5 63Q48 57 52.5 63", p.ink, 2.6) + stroke("M67.5 63Q72 57 76.5 63", p.ink, 2.6);
const closedEyes = (p) =>
  stroke("M43.5 62Q48 66 52.5 62", p.ink, 2.4) + stroke("M67.5 62Q72 66 76.5 62", p.ink, 2.4);
const openMouth = (p) =>
  fill("M51 72Q60 86 69 72Z", p.ink) + fill("M55 78.5Q60 83 65 78.5Q60 76 55 78.5Z", "#f47c93");
const star = (cx, cy, r, color) => {
  const points = [];
  for (let i = 0; i < 10; i++) {
    const a = (Math.PI / 5) * i - Math.PI / 2;
    const d = i % 2 ? r * 0.45 : r;
    points.push(`${(cx + d * Math.cos(a)).toFixed(2)},${(cy + d * Math.sin(a)).toFixed(2)}`);
  }
  return `<polygon points="${points.join(" ")}" fill="${color}"/>`;
};
const sparkle = (cx, cy, r, color) =>
  fill(
    `M${cx} ${cy - r}Q${cx + r * 0.2} ${cy - r * 0.2} ${cx + r} ${cy}Q${cx + r * 0.2} ${cy + r * 0.2} ${cx} ${cy + r}Q${cx - r * 0.2} ${cy + r * 0.2} ${cx - r} ${cy}Q${cx - r * 0.2} ${cy - r * 0.2} ${cx} ${cy - r}Z`,
    color,
  );
const drop = (x, y, s, color) =>
  fill(
    `M${x} ${y}Q${x + 4 * s} ${y + 6 * s} ${x} ${y + 8 * s}Q${x - 4 * s} ${y + 6 * s} ${x} ${y}Z`,
    color,
  );

// The parts every mood shares; `face` draws the eyes and mouth, `front` goes on top.
function character(
  p,
  { face, front = "", back = "", body = BODY, leaf = true, arms = true, top = 0 },
) {
  const sprout = leaf
    ? `<g transform="translate(0 ${top})">` +
      stroke("M60 31Q59 24 61 19", p.leaf, 2.4) +
      fill("M61 21Q70 13 76 18Q69 25 61 21Z", p.leaf) +
      fill("M60 23Q52 15 46 19Q52 26 60 23Z", p.leaf) +
      "</g>"
    : "";
  const limbs = arms
    ? `<ellipse cx="22" cy="72" rx="5" ry="7.5" fill="${p.shade}" stroke="${p.outline}" stroke-width="2" transform="rotate(20 22 72)"/>` +
      `<ellipse cx="98" cy="72" rx="5" ry="7.5" fill="${p.shade}" stroke="${p.outline}" stroke-width="2" transform="rotate(-20 98 72)"/>`
    : "";
  return (
    back +
    `<ellipse cx="60" cy="104" rx="30" ry="5" fill="${p.shadow}"/>` +
    `<ellipse cx="48" cy="99" rx="7" ry="4.5" fill="${p.shade}" stroke="${p.outline}" stroke-width="2"/>` +
    `<ellipse cx="72" cy="99" rx="7" ry="4.5" fill="${p.shade}" stroke="${p.outline}" stroke-width="2"/>` +
    limbs +
    sprout +
    `<path d="${body}" fill="${p.body}" stroke="${p.outline}" stroke-width="2.4"/>` +
    `<ellipse cx="60" cy="82" rx="20" ry="12" fill="${p.belly}" opacity=".8"/>` +
    face +
    front
  );
}

const MOODS = {
  idle: (p) => character(p, { face: eyes(p) + cheeks(p) + smile(p) }),
  happy: (p) => character(p, { face: happyEyes(p) + cheeks(p) + openMouth(p) }),
  thinking: (p) =>
    character(p, {
      face:
        eye(49.5, 60.5, p) +
        eye(73.5, 60.5, p) +
        stroke("M67 52Q72 49 77 52", p.ink, 2) +
        stroke("M56 76L65 74", p.ink),
      front:
        `<circle cx="96" cy="42" r="2.2" fill="${p.mark}"/><circle cx="102" cy="33" r="3.2" fill="${p.mark}"/>` +
        `<circle cx="108" cy="21" r="4.6" fill="${p.mark}"/>` +
        `<ellipse cx="80" cy="84" rx="5" ry="6.5" fill="${p.shade}" stroke="${p.outline}" stroke-width="2" transform="rotate(-30 80 84)"/>`,
    }),
  sleepy: (p) =>
    character(p, {
      face:
        closedEyes(p) + cheeks(p) + `<ellipse cx="60" cy="76" rx="2.6" ry="3" fill="${p.ink}"/>`,
      front: stroke("M86 34h7l-7 7h7", p.mark, 2) + stroke("M98 20h9l-9 9h9", p.mark, 2.4),
    }),
  alert: (p) =>
    character(p, {
      face: eyes(p, 5.6) + `<ellipse cx="60" cy="77" rx="3.5" ry="4.5" fill="${p.ink}"/>`,
      front:
        `<rect x="99" y="16" width="6" height="18" rx="3" fill="#f59e0b"/>` +
        `<circle cx="102" cy="40" r="3.4" fill="#f59e0b"/>`,
    }),
  concerned: (p) =>
    character(p, {
      face:
        eyes(p) +
        stroke("M43 55Q47 51 53 53", p.ink, 2) +
        stroke("M77 55Q73 51 67 53", p.ink, 2) +
        stroke("M51 77q4.5-3 9 0q4.5 3 9 0", p.ink),
      front: drop(90, 40, 1.4, "#7cc4f5"),
    }),
  excited: (p) =>
    character(p, {
      face: star(48, 62, 6, "#f59e0b") + star(72, 62, 6, "#f59e0b") + cheeks(p) + openMouth(p),
      front:
        sparkle(16, 40, 6, "#f59e0b") + sparkle(104, 44, 5, "#f59e0b") + sparkle(98, 18, 4, p.mark),
    }),
  sad: (p) =>
    character(p, {
      face:
        eye(48, 63, p) +
        eye(72, 63, p) +
        stroke("M42 56Q47 55 52 52", p.ink, 2) +
        stroke("M78 56Q73 55 68 52", p.ink, 2) +
        stroke("M53 79Q60 73 67 79", p.ink),
      front: drop(45, 68, 1.1, "#7cc4f5"),
    }),
  angry: (p) =>
    character(p, {
      face:
        eye(48, 63, p, 3.8) +
        eye(72, 63, p, 3.8) +
        stroke("M41 54L53 59", p.ink, 2.6) +
        stroke("M79 54L67 59", p.ink, 2.6) +
        stroke("M53 79Q60 73 67 79", p.ink),
      front: stroke("M94 26q3 5 0 8M100 24q-3 5 0 8M93 36q5-3 8 0M93 22q5 3 8 0", "#ef4444", 2.4),
    }),
  cookieFeast: (p) =>
    character(p, {
      face: happyEyes(p) + cheeks(p) + stroke("M54 75q3 3 6 0q3 3 6 0", p.ink),
      front:
        `<path d="M91 72a14 14 0 1 0 4 14a5 5 0 0 1-4-7a5 5 0 0 1 0-7Z" fill="#d9a066" stroke="#8a5a2b" stroke-width="2"/>` +
        `<circle cx="80" cy="82" r="1.8" fill="#5b3a1e"/><circle cx="86" cy="89" r="1.8" fill="#5b3a1e"/>` +
        `<circle cx="77" cy="90" r="1.6" fill="#5b3a1e"/>` +
        `<circle cx="50" cy="90" r="1.2" fill="#d9a066"/><circle cx="56" cy="94" r="1" fill="#d9a066"/>`,
    }),
  streakLegend: (p) =>
    character(p, {
      leaf: false,
      face: happyEyes(p) + cheeks(p) + stroke("M52 73Q60 81 68 73", p.ink, 2.6),
      back:
        fill(
          "M60 4C70 14 74 20 70 29C67 34 53 34 50 29C46 20 52 16 56 10C57 17 60 18 60 4Z",
          "#f97316",
        ) + fill("M60 16C65 22 66 26 64 30C62 32 58 32 56 30C55 26 57 23 60 16Z", "#fde047"),
      front: sparkle(18, 34, 5, "#f59e0b") + sparkle(102, 30, 6, "#f59e0b"),
    }),
  melt: (p) =>
    character(p, {
      arms: false,
      top: 12,
      body: "M60 42C82 42 94 56 94 74C94 82 100 88 104 96C106 101 96 102 88 100C80 98 70 101 60 101C48 101 38 99 30 100C22 101 14 100 16 96C20 88 26 82 26 74C26 56 38 42 60 42Z",
      face:
        stroke("M44 70a4 4 0 1 1 4 4a6 6 0 1 1 6-6", p.ink, 1.8) +
        stroke("M68 70a4 4 0 1 1 4 4a6 6 0 1 1 6-6", p.ink, 1.8) +
        stroke("M52 86q4-3 8 0q4 3 8 0", p.ink),
      front: drop(36, 46, 1.1, "#7cc4f5") + drop(86, 50, 0.9, "#7cc4f5"),
    }),
  expenseShock: (p) =>
    character(p, {
      face:
        `<circle cx="48" cy="61" r="7" fill="#fff" stroke="${p.ink}" stroke-width="1.6"/><circle cx="48" cy="61" r="2" fill="${p.ink}"/>` +
        `<circle cx="72" cy="61" r="7" fill="#fff" stroke="${p.ink}" stroke-width="1.6"/><circle cx="72" cy="61" r="2" fill="${p.ink}"/>` +
        `<ellipse cx="60" cy="81" rx="5" ry="7" fill="${p.ink}"/>`,
      front:
        `<circle cx="16" cy="30" r="8" fill="#facc15" stroke="#b45309" stroke-width="2"/>` +
        stroke("M16 25v10M13 27.5h5a2 2 0 0 1 0 4h-4a2 2 0 0 0 0 4h5", "#b45309", 1.4) +
        `<circle cx="104" cy="22" r="6.5" fill="#facc15" stroke="#b45309" stroke-width="2"/>` +
        `<rect x="90" y="38" width="22" height="12" rx="2" fill="#86efac" stroke="#15803d" stroke-width="1.8" transform="rotate(-18 101 44)"/>`,
    }),
  plead: (p) =>
    character(p, {
      face:
        `<circle cx="48" cy="63" r="6.5" fill="${p.ink}"/><circle cx="50.5" cy="60" r="2.4" fill="#fff"/><circle cx="45.5" cy="66" r="1.2" fill="#fff"/>` +
        `<circle cx="72" cy="63" r="6.5" fill="${p.ink}"/><circle cx="74.5" cy="60" r="2.4" fill="#fff"/><circle cx="69.5" cy="66" r="1.2" fill="#fff"/>` +
        stroke("M42 53Q46 50 52 51", p.ink, 2) +
        stroke("M78 53Q74 50 68 51", p.ink, 2) +
        cheeks(p) +
        stroke("M57 77Q60 75 63 77", p.ink),
      front:
        `<ellipse cx="55" cy="90" rx="5" ry="6" fill="${p.shade}" stroke="${p.outline}" stroke-width="2"/>` +
        `<ellipse cx="65" cy="90" rx="5" ry="6" fill="${p.shade}" stroke="${p.outline}" stroke-width="2"/>`,
    }),
  cool: (p) =>
    character(p, {
      face:
        fill("M38 57h20v5a7 7 0 0 1-7 7h-6a7 7 0 0 1-7-7Z", "#111827") +
        fill("M62 57h20v5a7 7 0 0 1-7 7h-6a7 7 0 0 1-7-7Z", "#111827") +
        stroke("M58 59h4M38 58l-6-2M82 58l6-2", "#111827", 2) +
        stroke("M41 60l4-2M65 60l4-2", "#ffffff99", 1.5) +
        stroke("M53 76Q61 80 68 73", p.ink),
    }),
  cry: (p) =>
    character(p, {
      face:
        stroke("M43 59l8 4l-8 4", p.ink, 2.4) +
        stroke("M77 59l-8 4l8 4", p.ink, 2.4) +
        fill("M51 73Q60 71 69 73Q67 86 60 86Q53 86 51 73Z", p.ink) +
        fill("M42 67Q38 80 40 96Q44 97 46 92Q45 80 46 67Z", "#7cc4f5") +
        fill("M78 67Q82 80 80 96Q76 97 74 92Q75 80 74 67Z", "#7cc4f5"),
    }),
  goodnightBlanket: (p) =>
    character(p, {
      leaf: false,
      face: closedEyes(p) + cheeks(p) + smile(p),
      back:
        fill("M96 8a12 12 0 1 0 10 18a10 10 0 1 1-10-18Z", "#fde68a") +
        star(20, 18, 4, "#fde68a") +
        star(30, 8, 2.5, "#fde68a"),
      front:
        `<path d="M18 80Q60 68 102 80L100 104Q60 110 20 104Z" fill="#a5b4fc" stroke="${p.outline}" stroke-width="2.2"/>` +
        `<circle cx="38" cy="92" r="2.4" fill="#eef2ff"/><circle cx="60" cy="96" r="2.4" fill="#eef2ff"/><circle cx="82" cy="92" r="2.4" fill="#eef2ff"/>` +
        `<path d="M38 38Q58 8 82 34Q70 30 60 31Q48 32 38 38Z" fill="#818cf8" stroke="${p.outline}" stroke-width="2"/>` +
        `<circle cx="84" cy="34" r="4" fill="#eef2ff" stroke="${p.outline}" stroke-width="1.6"/>`,
    }),
  celebrate: (p) =>
    character(p, {
      leaf: false,
      face: happyEyes(p) + cheeks(p) + openMouth(p),
      back:
        `<path d="M50 32L60 6L70 32Z" fill="#f472b6" stroke="${p.outline}" stroke-width="2" stroke-linejoin="round"/>` +
        stroke("M54 22L64 18M52 28L68 22", "#fde047", 2.4) +
        `<circle cx="60" cy="6" r="3.5" fill="#fde047"/>`,
      front:
        `<rect x="14" y="22" width="5" height="3" rx="1" fill="#f59e0b" transform="rotate(30 16 23)"/>` +
        `<rect x="100" y="16" width="5" height="3" rx="1" fill="#38bdf8" transform="rotate(-25 102 17)"/>` +
        `<rect x="92" y="40" width="5" height="3" rx="1" fill="#f472b6" transform="rotate(60 94 41)"/>` +
        `<rect x="24" y="46" width="5" height="3" rx="1" fill="#a3e635" transform="rotate(-40 26 47)"/>` +
        `<circle cx="30" cy="12" r="2" fill="#a78bfa"/><circle cx="88" cy="8" r="2" fill="#f97316"/>`,
    }),
};

function svg(mood, palette) {
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 120 120" width="${SIZE}" height="${SIZE}">${MOODS[mood](palette)}</svg>`;
}

fs.mkdirSync(OUT, { recursive: true });
for (const mood of Object.keys(MOODS)) {
  for (const [theme, palette] of Object.entries(PALETTES)) {
    const file = path.join(OUT, `${mood}-${theme}.png`);
    execFileSync(
      "rsvg-convert",
      ["-w", String(SIZE), "-h", String(SIZE), "-f", "png", "-o", file],
      {
        input: svg(mood, palette),
      },
    );
  }
}
console.log(
  `render-mascots: ${Object.keys(MOODS).length * 2} images in ${path.relative(process.cwd(), OUT)}`,
);
