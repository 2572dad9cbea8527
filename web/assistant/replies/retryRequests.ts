// Whether a chat message only asks the assistant to try the previous request again.
import { RETRY_LABELS } from "./cannedReplyTexts";

function retryForm(text: string): string {
  return text
    .normalize("NFKC")
    .trim()
    .replace(/[。.!?~]+$/, "")
    .trim()
    .toLowerCase();
}

const LABEL_FORMS = new Set(Object.values(RETRY_LABELS).map(retryForm));

const RETRY_PATTERNS = [
  /^(?:(?:請|请|麻煩|麻烦|可以|能不能|能否)(?:你)?\s*)?(?:幫我|帮我)?(?:重[試试](?:一下|一次)?|再(?:幫我|帮我)?[試试](?:試看|试看|試|试|看看|一下|一次|一遍)?|再[來来]一次|再做一次|重新[試试](?:一次|一下)?)(?:吧|呀|啊|嗎|吗)?$/,
  /^(?:(?:can|could|would)\s+you\s+)?(?:please\s+)?(?:retry|try\s+again|try\s+it\s+again|try\s+more\s+time|try\s+it\s+more\s+time|try\s+one\s+more\s+time|try\s+it\s+one\s+more\s+time|give\s+it\s+another\s+try)(?:,\s*please|\s+please)?$/,
  /^(?:再試行|もう一度(?:試して(?:ください)?|お願い(?:します)?)?|もう一回試して|다시\s*(?:시도(?:\s*해\s*줘|\s*해\s*주세요)?|해\s*줘))$/,
];

/** A retry label of any reply locale, the given label, or a retry phrase. */
export function isRetryRequest(text: string, retryLabel?: string): boolean {
  const form = retryForm(text);
  if (!form) return false;
  if (LABEL_FORMS.has(form)) return true;
  if (retryLabel !== undefined && form === retryForm(retryLabel)) return true;
  return RETRY_PATTERNS.some((pattern) => pattern.test(form));
}
