// Local resolution of short follow-ups: a bare yes to the assistant's own offer to add
// something, a deadline correction, and a confirmed simple remind-me request. Each answers
// exactly what the conversation settles, or nothing, and then the model's reply decides.
import type { ChatMessage } from "../../tasks/chatTypes";
import { clockOnDay, readClockPhrase } from "../heuristics/clockPhrases";
import { mentionedDates, normalizeDateText, withoutDateMentions } from "../heuristics/dateMentions";
import { parseDateLoose } from "../heuristics/dayWords";
import {
  ADD_VERBS,
  DEADLINE_WORDS,
  DETAIL_WORDS,
  OFFER_FORMS,
  OFFER_OPERATIONS,
  REFUSAL_WORDS,
  foldLines,
  foldOffer,
  hasAlternative,
  isBareAddOffer,
  isDateOnlyAnswer,
  isFillerSubject,
  isPlainTurn,
  offerDates,
  sameSubject,
  subjectOf,
  subjectWords,
} from "./followUpVocabulary";
import { classifyReply, DECLINE_START, YES_START } from "../heuristics/replyClassifier";
import { foldReply } from "../heuristics/replyFolding";

export interface ResolvedProposal {
  offerMessageId: string;
  originalSubject: string;
  anchorISO: string;
  sourceText: string;
  deadlineDay?: string;
}

export interface ResolvedReminder {
  title: string;
  at: string;
  sourceText: string;
}

export type OfferOperation = (typeof OFFER_OPERATIONS)[number]["op"];

const MAX_CORRECTION_DEPTH = 4;
const MAX_DEADLINE_QUESTIONS = 3;

const time = (message: ChatMessage) => new Date(message.createdAt);
const SENTENCE_BREAK = /[.。!！?？;；\n]/;
const CLAUSE_BREAK = /[,，、.。;；!！?？\n]|\.\s+(?=[a-z])/i;
const MIXED_OFFER = /同埋|還有|及埋|排時間|排時段|排個時間|schedule a time|time slot/;
const MIXED_SUBJECT =
  /[?？]|我唔|我哋唔|我不|我想不|同埋|然後|兩件事|\b(?:and|if|imagine|suppose)\b/;
const WHEN_QUESTION =
  /^(?:幾時|何時|什麼時候|截止|期限|deadline|到幾號|when(?:'s| is) (?:it|the deadline|that due)|締切)/;

const hasAnd = (folded: string) =>
  /\band\b/.test(folded.replace(/\band i (?:can|'ll|will)\b/g, ""));

function singleResolved(dates: (string | undefined)[]): string | undefined {
  return dates.length === 1 ? dates[0] : undefined;
}

const unresolved = (dates: (string | undefined)[]) => dates.includes(undefined);

function isDateOnlyTurn(message: ChatMessage): boolean {
  return (
    singleResolved(mentionedDates(message.content, time(message))) !== undefined &&
    isDateOnlyAnswer(message.content)
  );
}

function isAddOffer(offer: string): boolean {
  const sentences = offer.split(SENTENCE_BREAK);
  if (!sentences.some((sentence) => ADD_VERBS.test(sentence) && OFFER_FORMS.test(sentence)))
    return false;
  return (
    !REFUSAL_WORDS.test(offer) &&
    !DETAIL_WORDS.test(offer) &&
    !MIXED_OFFER.test(offer) &&
    !hasAnd(offer)
  );
}

/** A reply that moves the deadline just offered ("改到後天", "actually Friday"), as its day. */
export function deadlineCorrection(folded: string, at: Date): string | undefined {
  if (Number.isNaN(at.getTime())) return undefined;
  let rest = folded.trim();
  const yes = YES_START.exec(rest);
  if (yes) {
    const contrast = /^[\s,、.。!~]*(?:不過|但是|但係|但|but\b)[\s,、.。!~]*/.exec(
      rest.slice(yes[0].length),
    );
    if (!contrast) return undefined;
    rest = rest.slice(yes[0].length + contrast[0].length);
  }
  const negation =
    /^(?:唔係|不是|不對|唔啱|nope|no|actually|いいえ|違います)(?![a-z])[\s,、.。!]*/.exec(rest);
  if (negation) rest = rest.slice(negation[0].length);
  const change = /^(?:改到|改成|改為|change it to|change to|move it to|move to|make it)\s*/.exec(
    rest,
  );
  if (change) rest = rest.slice(change[0].length);
  const word = negation?.[0].replace(/[\s,、.。!]+$/, "");
  const corrects = change || word === "actually" || ((negation || yes) && /\binstead\b/.test(rest));
  if (!corrects) return undefined;
  if (/好似|大概|可能|應該|probably|i think|\?/.test(rest) || !isDateOnlyAnswer(rest))
    return undefined;
  return singleResolved(mentionedDates(rest, at));
}

// The last sentence of an assistant turn that names a deadline, when the turn asks for it.
function deadlineQuestion(message: ChatMessage): string | undefined {
  const folded = foldOffer(message.content);
  const sentence = folded
    .split(SENTENCE_BREAK)
    .filter((part) => DEADLINE_WORDS.test(part))
    .pop();
  if (!sentence) return undefined;
  return /[?？嗎吗]/.test(folded) || OFFER_FORMS.test(folded) ? sentence.trim() : undefined;
}

function resolveOfferChain(
  history: ChatMessage[],
  end: number,
  depth: number,
): ResolvedProposal | null {
  const offer = history[end - 1];
  const userTurn = history[end - 2];
  if (!isPlainTurn(offer, "assistant") || !isPlainTurn(userTurn, "user")) return null;
  const offerText = foldOffer(offer.content);
  if (!isAddOffer(offerText) || hasAlternative(offer.content)) return null;
  const userFolded = foldLines(userTurn.content);
  const dates = () => offerDates(offer.content, time(offer), userTurn.content, time(userTurn));

  const corrected =
    depth < MAX_CORRECTION_DEPTH ? deadlineCorrection(userFolded, time(userTurn)) : undefined;
  if (corrected) {
    const earlier = resolveOfferChain(history, end - 2, depth + 1);
    if (earlier) {
      const repeats =
        DEADLINE_WORDS.test(offerText) && sameSubject(earlier.originalSubject, offer.content);
      const offered = dates();
      if (!earlier.deadlineDay || !repeats || offered.length !== 1 || offered[0] !== corrected)
        return null;
      return {
        ...earlier,
        offerMessageId: offer.id,
        sourceText: `${earlier.originalSubject} · deadline ${corrected}`,
        deadlineDay: corrected,
      };
    }
  }

  if (REFUSAL_WORDS.test(userFolded) || DECLINE_START.test(foldReply(userTurn.content)))
    return null;
  if (
    hasAlternative(userTurn.content) ||
    unresolved(mentionedDates(userTurn.content, time(userTurn)))
  ) {
    return null;
  }

  // A bare date answers a deadline question: walk back to the turn that named the subject.
  const dateOnly = isDateOnlyTurn(userTurn);
  const questions: string[] = [];
  let subjectAt = end - 2;
  if (dateOnly) {
    if (!DEADLINE_WORDS.test(offerText)) return null;
    while (isDateOnlyTurn(history[subjectAt])) {
      const asked = history[subjectAt - 1];
      const earlierUser = history[subjectAt - 2];
      if (!isPlainTurn(asked, "assistant") || !isPlainTurn(earlierUser, "user")) return null;
      if (questions.length === MAX_DEADLINE_QUESTIONS) return null;
      const question = deadlineQuestion(asked);
      if (!question) return null;
      questions.push(question);
      subjectAt -= 2;
    }
    if (subjectAt === end - 2) return null;
  }
  const subjectTurn = history[subjectAt];
  const subjectFolded = foldLines(subjectTurn.content);
  if (
    REFUSAL_WORDS.test(subjectFolded) ||
    DETAIL_WORDS.test(subjectFolded) ||
    MIXED_SUBJECT.test(subjectFolded) ||
    hasAlternative(subjectTurn.content)
  ) {
    return null;
  }

  const clauses = normalizeDateText(subjectTurn.content)
    .split(CLAUSE_BREAK)
    .filter((clause) => clause.trim() !== "");
  const named = clauses.filter((clause) => !isDateOnlyAnswer(clause));
  if (named.length !== 1) return null;
  const clause = named[0];
  const subject = subjectOf(clause);
  if (subject.length < 2 || subject.length > 200) return null;
  if (classifyReply(subject) !== "other" || isFillerSubject(subject)) return null;
  if (!sameSubject(subject, offer.content) && !isBareAddOffer(offer.content)) return null;
  if (
    !questions.every((question) => sameSubject(subject, question) || WHEN_QUESTION.test(question))
  ) {
    return null;
  }

  const subjectTime = time(subjectTurn);
  const clauseDates = mentionedDates(clause, subjectTime);
  const offered = dates();
  if (
    clauseDates.length > 1 ||
    unresolved(clauseDates) ||
    offered.length > 1 ||
    unresolved(offered)
  ) {
    return null;
  }

  let deadline: string | undefined;
  if (dateOnly) {
    deadline = singleResolved(mentionedDates(userTurn.content, time(userTurn)));
  } else {
    const deadlineDates = clauses
      .filter((part) => DEADLINE_WORDS.test(foldReply(part)))
      .flatMap((part) => mentionedDates(part, subjectTime));
    if (unresolved(deadlineDates) || new Set(deadlineDates).size > 1) return null;
    deadline = deadlineDates[0] ?? undefined;
  }

  if (!deadline && mentionedDates(subjectTurn.content, subjectTime).length > 0) return null;
  if (DEADLINE_WORDS.test(offerText) && !deadline) return null;
  if (offered.length === 1 && offered[0] !== (deadline ?? clauseDates[0])) return null;

  const proposal: ResolvedProposal = {
    offerMessageId: offer.id,
    originalSubject: subject,
    anchorISO: subjectTurn.createdAt,
    sourceText: deadline ? `${subject} · deadline ${deadline}` : subjectTurn.content.trim(),
  };
  if (deadline) proposal.deadlineDay = deadline;
  return proposal;
}

/** For a bare yes to the assistant's offer to add something: exactly what was offered. */
export function resolveConfirmReply(text: string, history: ChatMessage[]): ResolvedProposal | null {
  if (classifyReply(text) !== "confirm") return null;
  return resolveOfferChain(history, history.length, 0);
}

const OPERATION_FILLERS =
  /要我|要唔要|要不要|設定|設置|定一個|一個|為你|幫你|它|這件事|這筆|嗰個|我|你|\b(?:set|that|this|it|up|to|on)\b/g;

function operationEntries(folded: string): number[] {
  return OFFER_OPERATIONS.flatMap((entry, index) => (entry.words.test(folded) ? [index] : []));
}

function withoutOperations(folded: string): string {
  return OFFER_OPERATIONS.reduce(
    (text, entry) => text.replace(new RegExp(entry.words.source, "g"), " "),
    folded,
  ).replace(OPERATION_FILLERS, " ");
}

/** The user's request behind the assistant's last offer, with the operation both name. */
export function lastOfferRequest(
  history: ChatMessage[],
): { source: ChatMessage; op: OfferOperation } | null {
  const source = history.at(-2);
  const offer = history.at(-1);
  if (!source || !offer || !isPlainTurn(source, "user") || !isPlainTurn(offer, "assistant"))
    return null;
  const offerText = foldOffer(offer.content);
  const userText = foldLines(source.content);
  if (!OFFER_FORMS.test(offerText)) return null;
  for (const [raw, folded] of [
    [offer.content, offerText],
    [source.content, userText],
  ]) {
    if (hasAlternative(raw) || REFUSAL_WORDS.test(folded) || /\band\b|同埋|然後/.test(folded)) {
      return null;
    }
  }
  if (classifyReply(source.content) !== "other") return null;

  const userDates = mentionedDates(source.content, time(source));
  const offerDays = mentionedDates(offer.content, time(offer));
  if (userDates.length > 1 || unresolved(userDates)) return null;
  if (unresolved(offerDays) || !offerDays.every((day) => userDates.includes(day))) return null;

  const offerOps = operationEntries(offerText);
  const userOps = operationEntries(userText);
  if (offerOps.length === 0 && userOps.length === 0) {
    if (userDates.length !== 1 || DEADLINE_WORDS.test(userText) || !ADD_VERBS.test(offerText))
      return null;
    const subject = subjectOf(source.content);
    if (subject.length <= 1 || isFillerSubject(subject)) return null;
    if (!isBareAddOffer(offer.content) && !sameSubject(subject, offer.content)) return null;
    return { source, op: "create" };
  }
  if (offerOps.length !== 1 || userOps.length !== 1 || offerOps[0] !== userOps[0]) return null;
  const userRest = withoutOperations(userText);
  const offerRest = withoutOperations(offerText);
  if (subjectWords(userRest).length === 0) return null;
  if (subjectWords(offerRest).length > 0 && !sameSubject(userRest, offerRest)) return null;
  return { source, op: OFFER_OPERATIONS[offerOps[0]].op };
}

const REPEATS_OR_LEADS =
  /鬧鐘|重複|每天|每日|每週|每周|每月|提前|\b(?:alarm|every|recurring|before)\b/;
const CLOCK_WORDS =
  /(?:上午|下午|晚上|早上|凌晨|中午|下晝|朝早|夜晚)?\s*(?:\d{1,2}|[零〇一二兩两三四五六七八九十]{1,3})\s*(?:[點点時时](?:半|\d{1,2}|[零〇一二兩两三四五六七八九十]{1,3})?分?|[:：]\d{2})(?:\s*(?:am|pm)\b)?|\b\d{1,2}\s*(?:am|pm)\b/gi;
const REMIND_ME = /提醒我|提我|remind me/i;
const pad = (value: number) => String(value).padStart(2, "0");

/** A simple remind-me request (one thing, one day, one clock time) as a reminder. */
export function parseRemindMe(text: string, at: Date, offer: string): ResolvedReminder | undefined {
  const folded = foldReply(text);
  if (REPEATS_OR_LEADS.test(folded)) return undefined;
  const asked = REMIND_ME.exec(text);
  if (!asked) return undefined;
  const titleSource = text
    .slice(asked.index + asked[0].length)
    .replace(/^[\s:：]+/, "")
    .replace(/^to\s+/i, "");

  const clock = readClockPhrase(folded);
  if (!clock || clock.end) return undefined;
  const day = singleResolved(mentionedDates(text, at));
  if (!day) return undefined;
  const dayDate = parseDateLoose(day);
  if (!dayDate) return undefined;
  const hour = clockOnDay(clock.start, dayDate, at);
  if (!hour) return undefined;
  const offerFolded = foldReply(offer);
  if (offerFolded.search(CLOCK_WORDS) >= 0) {
    const offered = readClockPhrase(offerFolded);
    const offeredTime =
      offered && !offered.end ? clockOnDay(offered.start, dayDate, at) : undefined;
    if (!offeredTime || offeredTime.hour !== hour.hour || offeredTime.minute !== hour.minute) {
      return undefined;
    }
  }

  const title = withoutDateMentions(normalizeDateText(titleSource), " ")
    .replace(CLOCK_WORDS, " ")
    .trim()
    .replace(/^(?:(?:at|on|to)\s+)+/i, "")
    .replace(/(?:\s+(?:at|on|to))+$/i, "")
    .replace(/^[\s,，、:：]+/, "")
    .replace(/[\s\p{P}]+$/u, "")
    .trim();
  if (title.length < 2 || title.length > 200) return undefined;
  if (/[。.!！?？;；\n]/.test(title) || /\b(?:before|after|and|or)\b/i.test(title))
    return undefined;
  if (isFillerSubject(title) || classifyReply(title) !== "other") return undefined;

  const when = `${day}T${pad(hour.hour)}:${pad(hour.minute)}:00`;
  return { title, at: when, sourceText: `${title} · reminder ${when}` };
}

/** For a yes to the assistant's offer to set a reminder the user asked for: that reminder. */
export function resolveRemindMe(history: ChatMessage[]): ResolvedReminder | undefined {
  const request = lastOfferRequest(history);
  if (!request || request.op !== "create") return undefined;
  return parseRemindMe(request.source.content, time(request.source), history.at(-1)!.content);
}
