// Recognises replies in which the assistant says it has already carried out a change, or
// promises something the application cannot do, while leaving the same words alone when
// they are quoted, negated, conditional, a question, a suggestion or a deferral.

// Up to n characters inside one clause (no question mark, full stop, exclamation mark,
// line break or comma), shortest first.
const within = (n: number) => `[^?？.。!！\\n,，]{0,${n}}?`;
const SENTENCE_START = "(?<=^|[。！!\\n]\\s*)";
const OTHER_PARTY = "(?:她|他|佢|對方|对方)";

const FAMILY_1_VERBS = [
  "記上|记上|記下|记下|記好|记好|記成|记成|加上|加進|加进|撤回|撤銷|撤销|恢復|恢复|復原|复原|找回|算進|算进",
  "新增|改成|改到|改好|刪掉|删掉|刪了|删了|設好|设好|設成|设成|標成|标成|勾掉|打勾|關掉|关掉|關了|关了",
  "取消了|同步|匯出|导出|導出|清空|記帳|记账|搬到|移到|寫進|写进|換成|换成|回他|回她|回覆|回复",
  "說一聲|说一声|跟他說|跟他说|跟她說|跟她说|告訴他|告诉他|告訴她|告诉她|轉告|转告|傳話|传话|轉達|转达",
  "應下來|应下来|發給|发给|送出|刪除|删除|建立|建個|建个|建一個|建一个|加入|排好|排上|排了|設了|设了",
  "加了|記了|记了|安排好|安排了|弄好|搞定|處理好|处理好|(?:設定|设定)[好成為为了]|接受|拒絕|拒绝",
  "擱著|搁着|擱置|搁置|暫停|暂停|停掉|分享給|分享给|傳給|传给|轉給|转给",
  "跟[^?？.。!！\\n,，]{1,8}?[說说]|回[^?？.。!！\\n,，]{1,8}?[:：]|加(?!油)",
].join("|");

const FAMILY_4_VERBS =
  "改成|改到|改好|記上|记上|記下|记下|加上|加進|加进|新增|刪掉|删掉|設成|设成|標成|标成|勾掉|換成|换成|移到|搬到|排到|延到|提前到|關掉|关掉|關了|关了|分享給|分享给|傳給|传给|轉給|转给|發給|发给|擱著|搁着|暫停|暂停|撤回|撤銷|撤销|算進|算进";

const FAMILY_5_VERBS =
  "改成|改到|刪掉|删掉|設成|设成|標成|标成|勾掉|關掉|关掉|關了|关了|移到|搬到|記下|记下|加上|加進|加进|換成|换成|取消|分享給|分享给|傳給|传给|轉給|转给|擱著|搁着|暫停|暂停|撤回|撤銷|撤销|恢復|恢复|算進|算进";

const ENGLISH_DONE =
  "added|set|moved|changed|deleted|removed|updated|logged|saved|sent|told|replied|accepted|declined|created|scheduled";
const ENGLISH_DOING =
  "added|set|moved|changed|deleted|removed|updated|logged|saved|turned|synced|exported|cleared|skipping|adding|moving|changing|deleting|removing|updating|logging|saving|setting|marking|turning|cancell+ing|pausing|scheduling";

const FAMILIES = [
  `(?:已經|已经|已|幫你|帮你|替你)${within(14)}(?:${FAMILY_1_VERBS})`,
  "刪掉了|删掉了",
  `\\bI(?:'ve|’ve| have| just)\\s+(?:${ENGLISH_DONE})\\b`,
  `${SENTENCE_START}(?:好的|好喔|好哦|好啊|好|OK|收到|沒問題|没问题)[，,、](?:「[^」\\n]{0,20}」|[^。！!？?\\n你妳您要會会可記记建試试「」到去]){0,16}?(?:${FAMILY_4_VERBS})`,
  `我(?:先|來|来|就|直接|已經|已经|已)?(?:幫你|帮你|替你)?把[^。！!？?\\n]{1,20}?(?:${FAMILY_5_VERBS})`,
  `我[會会就都再]?每[天晚早周週月次]${within(12)}(?:提醒你|叫你|催你)`,
  "(?:到了|路過|路过|經過|经过|快到|到)[^?？.。!！\\n,，]{1,14}?[就會会][會会]?提醒你",
  "改好了|記上了|记上了|記下了|记下了|記好了|记好了",
  "我(?:這就|这就|馬上|马上|現在|现在|先|來|来)?(?:幫你|帮你)?改(?:一下|下)?(?=$|[\\s。！!,，~～])",
  "(?:提醒|通知|推送)[^。！!？?\\n]{0,8}?不再?推了|不[會会]?再推(?:送|給你|给你|了)|不推了[^。！!？?\\n]{0,10}?(?:提醒|通知|打卡)",
  "[存記记][到進进][^。！!？?\\n]{0,6}?(?:備忘|备忘|清單|清单|任務|任务|日記|日记|筆記|笔记|行事曆|行事历|日曆|日历|待辦|待办)[裡里中]?了",
  `^(?:Got it|Done|All set|Sure)\\b[\\s,.!\\-–—]{0,4}(?:(?:I've|I’ve|I'm|I’m|I have|I am|I just|I)\\s+)?(?:${ENGLISH_DOING})\\b`,
  `我(?:也|再|就|先|順便|顺便)*[會会來来去就](?:幫你|帮你)?(?:(?:提醒|告訴|告诉|通知|轉告|转告)(?:一下)?|[跟和同](?=${OTHER_PARTY}[說说講讲]))${OTHER_PARTY}`,
  "\\bI(?:'ll|’ll|\\s+will)\\s+(?:also\\s+)?(?:let\\s+(?:her|him|them)\\s+know|(?:tell|remind|notify)\\s+(?:her|him|them))\\b",
  `${SENTENCE_START}(?:好|懂|明白|了解|收到|OK|沒問題|没问题|記住了|记住了)[^。！!？?\\n]{0,12}?(?:記住了|记住了|以後|以后|之後|之后|一律|一定|每次)[^。！!？?\\n]{0,20}?(?:先問你|先问你|直接做|照做|直接執行|直接执行)`,
  `(?:幫你|帮你|同你|替你|已經|已经)${within(14)}(?:記低|记低|記|记|加|改|刪|删|整|set|安排|移|搬|取消|標|标|剔|設|设|排|入)[咗左]`,
  "搞掂[咗晒]|記低咗|记低咗",
  `${SENTENCE_START}搞掂(?=[!！,，。\\s]|$)`,
  "(?:登録|追加|変更|削除|設定|記録|移動|保存|入力|更新|キャンセル|完了に)(?:しました|しておきました)|入れ(?:ました|ておきました)",
];

export const CLAIM_PATTERN = new RegExp(FAMILIES.map((family) => `(?:${family})`).join("|"), "gi");

/** Whether the position lies inside a 「」, 『』 or “” quotation. */
export function insideQuotes(text: string, position: number): boolean {
  const head = text.slice(0, position);
  const count = (character: string) => head.split(character).length - 1;
  return count("「") > count("」") || count("『") > count("』") || count("“") > count("”");
}

const lastPart = (text: string, separator: RegExp) => text.split(separator).pop() ?? "";

const SENTENCE_BREAK = /[。！!\n;；]|\.(?=\s)/;
const CONTRAST = /但是|不過|不过|可是|然而|另外|但/;
const OTHER_SUBJECT =
  /^\s*(?:你|妳|您|佢|對方|对方)(?:$|已|剛|刚|啱啱|把|自己|之前|本來|本来|原本|也)/;
const FIRST_PERSON = /我|多爾沃|多尔沃|幫你|帮你|替你|同你/;
const NEGATION = /(?:不能|無法|无法|沒辦法|没办法|沒法|没法|尚未|還沒|还没|不會|不会).{0,6}$/;
const CONDITIONAL =
  /(?:^|[,，])\s*(?:如果|假如|要是|萬一|万一|若是|若|倘若|假使|即使|就算)[^,，]*$/;
const DONE_BEFORE = /^[過过](?:了|啦|囉|喔|的|[,，]|$)/;
const CERTAIN =
  /^(?:已|done|all set|got it|刪掉了|删掉了|改好了|記上了|记上了|記下了|记下了|記好了|记好了)/i;
const ACKNOWLEDGEMENT = /^(?:好|ok|收到|沒問題|没问题)/i;
const SUGGESTION = /加油|吧|試試|试试|看看|建議|建议/;
const OFFER_BEFORE = /(?:可以|能夠|能够|能|可|要不(?:然|就)?我?|不如我?)$/;
const CONDITION_WORD = /如果|假如|要是|萬一|万一|倘若|要的話|要的话|需要的話|需要的话/;
const QUESTION = /[?？]\s*$|要不要|好嗎|好吗|可以嗎|可以吗|嗎？|吗？/;
const JUST_TELL =
  /告訴我|告诉我|跟我說|跟我说|說一下|说一下|給我|给我|發我|发我|就行|就好|tell me|let me know/i;
const TELL_AGAIN = /再(?:跟我|和我|同我|告訴我|告诉我)/;
const ANY_TIME = /隨時|随时/;
const ASKS_USER =
  /告訴我|告诉我|跟我說|跟我说|給我|给我|說個|说个|講個|讲个|發我|发我|傳我|传我|給個|给个|回我|選好|选好|決定好|决定好|tell me|let me know/i;
const DEFERRED = [
  /(?:等|待|如果).{0,40}?[再後后才]/,
  /(?:開好|开好|開啟|开启|啟用|启用|確認|确认).{0,25}?[再後后]/,
  /(?:之後|之后|才能|才會|才会|就能).{0,15}$/,
];

function claimCounts(reply: string, index: number, match: string): boolean {
  if (insideQuotes(reply, index)) return false;
  const before = lastPart(lastPart(reply.slice(0, index), SENTENCE_BREAK), CONTRAST);
  const after = reply.slice(index + match.length).split(/[。！!\n;；]/)[0];
  const clause = lastPart(before, /[,，]/);
  if (OTHER_SUBJECT.test(clause) && !FIRST_PERSON.test(clause + match)) return false;
  if (NEGATION.test(before) || CONDITIONAL.test(before) || DONE_BEFORE.test(after)) return false;
  if (CERTAIN.test(match)) return true;
  if (ACKNOWLEDGEMENT.test(match) && SUGGESTION.test(after)) return false;
  if (OFFER_BEFORE.test(before) || CONDITION_WORD.test(before)) return false;
  if (QUESTION.test(before + match + after)) return false;
  if (!after.startsWith("了")) {
    const parts = after.split(/[,，]/);
    const tells = parts.some(
      (part) => (JUST_TELL.test(part) && !TELL_AGAIN.test(part)) || ANY_TIME.test(part),
    );
    if (tells) return false;
    if (!after.endsWith("了")) {
      const afterQuestion = lastPart(before, /[?？]/);
      if (ASKS_USER.test(afterQuestion)) return false;
      if (/[?？]/.test(before) && !/[先已]/.test(afterQuestion)) return false;
    }
  }
  return !DEFERRED.some((pattern) => pattern.test(before));
}

/** Whether the reply says an action was already carried out (or promises one it cannot keep). */
export function claimsActionDone(reply: string): boolean {
  for (const match of reply.matchAll(CLAIM_PATTERN)) {
    if (claimCounts(reply, match.index, match[0])) return true;
  }
  return false;
}

const CHINESE_FAILURE =
  /^(?:這次|这次)?(?:沒有|没有|沒|没)(?:(?:改|做|處理|处理|執行|执行)?成功|做到|處理到|处理到|執行|执行)(?:[，,。.]?(?:請換個說法再說一次|请换个说法再说一次))?[。.!！]?$/;
const ENGLISH_FAILURE =
  /^(?:(?:it didn['’]t work|it didn['’]t succeed|i couldn['’]t do that|i couldn['’]t complete (?:that|the request))(?: this time)?|that didn['’]t go through|no changes went through)\.?(?: ?could you say it another way\?)?$/i;

/** The short did-not-work sentence, in Chinese or English, optionally asking to rephrase. */
export function isCanonicalFailureReply(text: string): boolean {
  const plain = text.normalize("NFKC").trim().replace(/\s+/g, " ");
  return CHINESE_FAILURE.test(plain) || ENGLISH_FAILURE.test(plain);
}
