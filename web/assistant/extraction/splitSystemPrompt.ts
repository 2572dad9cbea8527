// Sends a long system prompt as up to six system messages of at most 12,000 characters,
// cut at blank lines where possible.
const PIECE = 12_000;
const MAX_PIECES = 6;

export interface SystemMessage {
  role: "system";
  content: string;
}

function isHighSurrogate(code: number): boolean {
  return code >= 0xd800 && code <= 0xdbff;
}

/** Moves a cut back by one where it would split a surrogate pair or a CR LF. */
function safeCut(text: string, cut: number): number {
  if (cut > 0 && cut < text.length) {
    if (isHighSurrogate(text.charCodeAt(cut - 1))) return cut - 1;
    if (text[cut - 1] === "\r" && text[cut] === "\n") return cut - 1;
  }
  return cut;
}

/** Where the last match of `pattern` in `window` starts and ends. */
function lastBreak(window: string, pattern: RegExp): { start: number; end: number } | null {
  let found: { start: number; end: number } | null = null;
  for (const match of window.matchAll(pattern)) {
    found = { start: match.index, end: match.index + match[0].length };
  }
  return found;
}

export function splitSystemPrompt(prompt: string): SystemMessage[] {
  if (!prompt.trim()) throw new Error("Task extraction system prompt must not be empty.");
  if (prompt.length > PIECE * MAX_PIECES) {
    throw new Error("Task extraction system prompt exceeds the six-message limit.");
  }
  const pieces: string[] = [];
  let rest = prompt;
  while (rest) {
    if (pieces.length === MAX_PIECES) {
      throw new Error("Task extraction system prompt exceeds the six-message limit.");
    }
    if (rest.length <= PIECE) {
      pieces.push(rest);
      break;
    }
    const window = rest.slice(0, PIECE);
    const remaining = MAX_PIECES - pieces.length - 1;
    const earliest = rest.length - PIECE * remaining;
    const blank = lastBreak(window, /\r\n\r\n|\n\n/g);
    const line = lastBreak(window, /\r\n|\n/g);
    let cut = PIECE;
    if (blank && blank.start > 0 && blank.end >= earliest) cut = blank.end;
    else if (line && line.end >= earliest) cut = line.end;
    cut = safeCut(rest, cut);
    pieces.push(rest.slice(0, cut));
    rest = rest.slice(cut);
  }
  return pieces.map((content) => ({ role: "system", content }));
}
