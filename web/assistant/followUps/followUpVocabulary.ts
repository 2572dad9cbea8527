// The words with which local follow-up resolution reads a short exchange: add verbs, offer
// forms, alternatives, refusals, deadlines and details, and the subject of a request.
// Patterns match folded text (Traditional characters, lower case; see `foldLines`).
import type { ChatMessage } from "../../tasks/chatTypes";
import {
  dateMentions,
  mentionedDates,
  normalizeDateText,
  withoutDateMentions,
} from "../heuristics/dateMentions";
import { formatDayKey } from "../heuristics/dayWords";
import { foldReply } from "../heuristics/replyFolding";

/** Folded line by line, so that line breaks survive; offers read 要不要 as 要唔要. */
export function foldLines(text: string): string {
  return text.split("\n").map(foldReply).join("\n");
}

export function foldOffer(text: string): string {
  return foldLines(text).replaceAll("要不要", "要唔要");
}

export const ADD_VERBS =
  /新增|新建|建立|創建|記低|記下|加(?:入|到|進|落|返|上|個|一|做|為|任務|待辦)|(?:幫你|替你|我|就)加(?![班油熱速價工])|\b(?:add|create|save|set up)\b|追加|登録/;

export const OFFER_FORMS =
  /要(?:不要|唔要|我|幫)|需(?:不需要|要我|要幫)|想(?:唔想|不想|我幫)|不如我|幫你[^]{0,32}?(?:\?|嗎|嘛)|(?:講聲|講一聲|出聲|說一聲|確認|點頭)[^]{0,8}?就|\b(?:shall i|should i|want me to|would you like me to|can i|if you (?:like|want|confirm)|say the word|let me know if)\b|(?:追加|登録)(?:しましょうか|しますか)/;

const ALTERNATIVE_WORDS =
  /還是|抑或|定[係系]|或者|或是|以及|另外|順便|同時|一齊|一併|兩[個件項]|\b(?:or|both|also|another)\b|それとも|または|ついでに/;
// Circled numbers and list lines are read on the text before folding, which turns ① into 1.
const ALTERNATIVE_RAW = /[①②③]|(?:^|\n)[^\S\n]*(?:[-*•]|\d+[.)、])[^\S\n]/;

export function hasAlternative(raw: string): boolean {
  return ALTERNATIVE_RAW.test(raw.normalize("NFC")) || ALTERNATIVE_WORDS.test(foldLines(raw));
}

export const REFUSAL_WORDS =
  /不要|不用|不想|不需要|唔想|唔使|唔好|取消|未好|無需|已經[^]{0,6}?[加建記]|已(?:新增|建立|加入|完成)|不能|無法|做不到|假設|例如|純粹|只[係是想][^]{0,6}?(?:傾|聊|建議)|\b(?:don['’]t|do not|not yet|already added|can['’]t|cannot|example|advice only|hypothetical)\b|しないで|追加済|登録済/;

export const DEADLINE_WORDS =
  /截止|截期|限期|死線|期限|到期|\bdeadline\b|\bdue\b|締め切り|締切り|締切/;

export const DETAIL_WORDS = new RegExp(
  [
    "\\d{1,2}(?::|時|點|点)\\d{0,2}",
    "[零〇一二兩三四五六七八九十]{1,3}[點時]",
    "上午|下午|早上|晚上|鬧鐘|提醒|通知|記帳|帳目|支出|費用|預算|日記|心情|紀念日|習慣|重複|循環",
    "每(?:隔|天|日|週|周|星期|月|年)|地點|位置|搬到|延期|改期|改名|修改|刪除|現有|既有|已經有|標記完成|標為完成",
    "\\d+\\s*(?:元|塊|蚊|美元|港幣)|[$¥€£]\\s*\\d",
    "\\b(?:remind|reminder|notify|notification|alarm|am|pm|expense|expenses|budget|journal|diary|location|address|at the|every|daily|weekly|recurring|reschedule|rename|delete|edit|existing)\\b",
    "\\bmark\\b[^]{0,8}?complete",
    "リマインダ|リマインド|毎[日週月年]|場所|繰り返し|削除|変更",
  ].join("|"),
);

const FILLER_SUBJECTS =
  /^(?:個?任務|一個事項|一事項|嗰個|那個|這個|呢個|這件事|嗰件事|提醒|再試一次|你決定|麻煩你|多謝|謝謝|唔該|task|it|this|that|a task|thanks|thank you|try again|you decide|i don['’]t know|それ|これ|タスク|ありがとう)$/;

export function isFillerSubject(text: string): boolean {
  return FILLER_SUBJECTS.test(foldReply(text));
}

/** The operations an offer or request can name; two `create` rows are different entries. */
export const OFFER_OPERATIONS: ReadonlyArray<{
  op: "delete" | "complete" | "update" | "create";
  words: RegExp;
}> = [
  { op: "delete", words: /刪除|刪掉|刪|移除|\bdelete\b|\bremove\b|削除/ },
  {
    op: "complete",
    words:
      /標[記為][^]{0,3}?完成|勾選完成|\bmark\b[^]{0,16}?\b(?:done|complete)|\bcheck off\b|完了に/,
  },
  {
    op: "update",
    words: /修改|改[期名到為成]|挪到|延期|搬到|\b(?:change|update|rename|reschedule|move)\b|変更/,
  },
  { op: "create", words: /提醒|鬧鐘|\b(?:remind|reminder|alarm)\b|リマインダ|リマインド/ },
  { op: "create", words: /排個?時[間段]|安排|\bschedule\b|予定/ },
  { op: "create", words: /每[日週天月]|重複|\b(?:recurring|daily|weekly)\b|毎[日週]|繰り返し/ },
  { op: "create", words: /記帳|\bexpense\b|\blog the purchase\b/ },
];

// Words removed before two texts' subjects are compared. Han words are removed wherever
// they stand, longest first; Latin words only as whole words.
function wordPattern(han: string[], latin: string[]): RegExp {
  const sorted = [...han].sort((a, b) => b.length - a.length);
  return new RegExp(`${sorted.join("|")}|\\b(?:${latin.join("|")})\\b`, "g");
}

const OFFER_WORDS = wordPattern(
  [
    "要不要",
    "要唔要",
    "須不須要",
    "需不需要",
    "要我",
    "想我",
    "我可以",
    "我幫您",
    "如果係",
    "要幫你",
    "幫你",
    "幫我",
    "設做嗰日",
    "設為",
    "嗰日",
    "到嗰日",
    "將",
    "把",
    "加入",
    "加到",
    "加進",
    "加落",
    "加上",
    "待辦清單",
    "待辦",
    "記低",
    "記下",
    "建立",
    "新建",
    "追加",
    "登録",
    "しましょうか",
    "しますか",
    "タスクに",
    "タスク",
    "を作成",
    "を提出",
    "的截止日期",
    "截止日期",
    "截止",
    "的期限",
    "締切は",
    "ですね",
    "です",
    "幾時",
    "何時",
    "有",
    "嗎",
    "呀",
    "啊",
    "請",
  ],
  [
    "shall",
    "should",
    "would",
    "could",
    "can",
    "you",
    "your",
    "i",
    "me",
    "we",
    "a",
    "an",
    "it",
    "its",
    "as",
    "for",
    "of",
    "with",
    "are",
    "is",
    "due",
    "deadline",
    "date",
    "when",
    "what",
    "like",
    "tasks",
    "please",
  ],
);

const COMMON_WORDS = wordPattern(
  [
    "幫你",
    "幫我",
    "嗰個",
    "那個",
    "這個",
    "個",
    "搞好",
    "完成",
    "處理",
    "準備",
    "我要",
    "我想",
    "要做",
    "建一",
    "新增",
    "任務",
    "提醒",
    "截止",
  ],
  [
    "add",
    "create",
    "task",
    "need",
    "want",
    "have",
    "finish",
    "prepare",
    "work",
    "tomorrow",
    "today",
    "this",
    "that",
    "the",
    "my",
    "to",
    "on",
  ],
);

const OFFER_PHRASING =
  /(?:你|您)?(?:講聲|說一聲|講一聲|出聲)我?就加|(?:如果|若)(?:想我|要我)?|\bif you (?:like|want|confirm)\b|的?截止日期?(?:改為|是|為|係)|寫(?=\s|[a-z])/g;
const WORD_RUNS =
  /\p{Script=Han}+|[\p{Script=Katakana}ー]+|[\p{Script=Latin}\p{Script=Cyrillic}0-9]+/gu;

/** The words that name a subject, after dates, offer phrasing and common words are removed. */
export function subjectWords(text: string): string[] {
  const blanked = withoutDateMentions(normalizeDateText(foldReply(text)))
    .replace(OFFER_PHRASING, " ")
    .replace(OFFER_WORDS, " ")
    .replace(COMMON_WORDS, " ");
  return blanked.match(WORD_RUNS) ?? [];
}

const CLAUSE_BREAK = /[,，.。!！?？;；\n]/;
const SAY_THE_WORD = new Set(["講聲就加", "你講聲我就加", "講聲我就加", "你講聲", "我就加"]);
const sameWords = (a: string[], b: string[]) =>
  a.length === b.length && a.every((word, index) => word === b[index]);

/** Whether the offer names exactly this subject. */
export function sameSubject(subject: string, offer: string): boolean {
  const words = subjectWords(subject);
  if (words.length === 0) return false;
  const clauses = foldOffer(offer).split(CLAUSE_BREAK);
  const offerClauses = clauses.filter(
    (clause) => OFFER_FORMS.test(clause) && ADD_VERBS.test(clause),
  );
  const saysTheWord = offerClauses.some((clause) =>
    [...SAY_THE_WORD].some((phrase) => clause.includes(phrase)),
  );
  const offerWords = offerClauses
    .flatMap(subjectWords)
    .filter((word) => !SAY_THE_WORD.has(word) && !(saysTheWord && word === "if"));
  if (offerWords.length > 0) return sameWords(words, offerWords);
  return clauses.some((clause) => sameWords(words, subjectWords(clause)));
}

const BARE_OFFER = [
  /^(?:要唔要|要不要|需要|要|想唔想)我?(?:幫你)?(?:把[這嗰呢](?:件事|個))?(?:加|新增|記低|記下|建立)(?:落|入|到|進|做|為|一個)?(?:待辦|清單|任務)?(?:嗎|啊|呀)?[\s\p{P}]*$/u,
  /^(?:shall i|should i|want me to|would you like me to) (?:add|save) (?:this|that|it)(?: as a task)?\s*[?.]$/,
  /^(?:これを|それを)(?:タスクに)?(?:追加|登録)しましょうか[\s\p{P}]*$/u,
];

/** An offer to add that names no object ("要唔要加入待辦？"). */
export function isBareAddOffer(text: string): boolean {
  const folded = foldOffer(text).trim();
  return BARE_OFFER.some((pattern) => pattern.test(folded));
}

const DATE_FILLERS =
  /好似|應該|應是|大概|大約|大约|可能|其實|截止日期|截止|限期|期限|死線|改到|改成|改為|定在|的是|是|係|呀|啊|啦|日子|ですか|です|で|まで|締切|\b(?:deadline|it's|its|it|i think|probably|the|due|date|is|on|by|actually|instead)\b|[\s,，。.!！]/gi;

/** Whether nothing but dates and filler words is left of the text. */
export function isDateOnlyAnswer(text: string): boolean {
  return withoutDateMentions(normalizeDateText(text), " ").replace(DATE_FILLERS, "") === "";
}

const LEADING_REQUEST =
  /^(?:(?:我哋|我們|我|一定要|需要|應該|記得|請幫我|幫我|帮我|新增|加個任務|要|想|i (?:need|have|want) to|please (?:add|create)|タスク[:：])\s*)+/i;

/** The thing a request is about: without dates, request words and a trailing deadline word. */
export function subjectOf(text: string): string {
  return withoutDateMentions(normalizeDateText(text), "")
    .replace(/[\s\p{P}]+$/u, "")
    .replace(LEADING_REQUEST, "")
    .replace(/(?:deadline|截止|期限|due on|due)\s*[:：]?\s*$/i, "")
    .replace(/^[\s,，]+/, "")
    .replace(/[\s\p{P}啊呀啦喇]+$/u, "")
    .trim();
}

const isValidTime = (value: unknown) =>
  typeof value === "string" && !Number.isNaN(new Date(value).getTime());
const isEmptyEntry = (value: unknown) =>
  typeof value !== "object" || value === null || Object.keys(value).length === 0;

/** A message of that role with plain text only: no photo, cards of actions, or wait marker. */
export function isPlainTurn(message: ChatMessage | undefined, role: ChatMessage["role"]): boolean {
  if (!message || message.role !== role) return false;
  if (message.image || message.offTopicGuided || message.localAwait) return false;
  const cards = message.cards;
  if (cards !== undefined) {
    if (!Array.isArray(cards)) return false;
    if (
      cards.some(
        (card) => isEmptyEntry(card) || (card as { kind?: unknown }).kind === "taskActions",
      )
    ) {
      return false;
    }
  }
  if (
    Array.isArray(message.taskActions)
      ? message.taskActions.length > 0
      : message.taskActions !== undefined
  ) {
    return false;
  }
  const content = message.content;
  return (
    typeof content === "string" &&
    content.trim() !== "" &&
    content.length <= 1500 &&
    isValidTime(message.createdAt)
  );
}

const QUOTED = /「([^」]*)」|“([^”]*)”|‘([^’]*)’|"([^"]*)"|'([^']*)'/g;
const ABSOLUTE = /^\d+[-/年月]/;

/**
 * The dates an offer names. Relative words that the offer quotes from an earlier day's user
 * message ("「明天」") mean that message's day, not the offer's.
 */
export function offerDates(
  offer: string,
  offerTime: Date,
  userText: string,
  userTime: Date,
): (string | undefined)[] {
  if (formatDayKey(offerTime) === formatDayKey(userTime)) return mentionedDates(offer, offerTime);
  const relative = new Set(
    dateMentions(normalizeDateText(userText)).filter((mention) => !ABSOLUTE.test(mention)),
  );
  const quoted: (string | undefined)[] = [];
  const blanked = offer.replace(QUOTED, (whole, ...groups: (string | undefined)[]) => {
    const inside = groups.slice(0, 5).find((group) => group !== undefined) ?? "";
    if (!relative.has(inside)) return whole;
    quoted.push(mentionedDates(inside, userTime)[0]);
    return " ";
  });
  if (quoted.length === 0) return mentionedDates(offer, offerTime);
  const absolute = dateMentions(normalizeDateText(offer))
    .filter((mention) => ABSOLUTE.test(mention))
    .flatMap((mention) => mentionedDates(mention, offerTime));
  if (quoted.every((day) => absolute.includes(day))) return mentionedDates(blanked, offerTime);
  return [...new Set([...quoted, ...mentionedDates(offer, offerTime)])];
}
