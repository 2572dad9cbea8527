// The words a chat message may not carry: English words as whole words in any letter case,
// and Chinese strings anywhere in the text. These are matched, never shown.
const BLOCKED_WORDS = /\b(kill|murder|rape|terrorist|porn)\b/i;
const BLOCKED_PHRASES = ["去死", "殺人", "強姦", "色情", "裸露", "炸彈", "恐攻"];

/** Whether the text holds one of the words a message may not carry. */
export function hitsWordFilter(text: string): boolean {
  return BLOCKED_WORDS.test(text) || BLOCKED_PHRASES.some((phrase) => text.includes(phrase));
}
