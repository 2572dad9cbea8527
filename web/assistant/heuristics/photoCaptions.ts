// What the caption of a chat photo asks for, and whether the photo model's own answer is
// enough or the assistant must act on the photo's evidence as well. Captions are read in
// Chinese (both scripts) and English, after NFKC normalisation and trimming.

/** The least of the photo model's reading that the caption rule needs. */
export interface PhotoChatReading {
  needsAssistant?: boolean;
}

const caption = (text: string) => text.normalize("NFKC").trim();

const EXPIRY_WORDS =
  /到期(?:日期|日|時間|时间)?|有效期限?|截止日期?|\b(?:expiry|expiration|due|deadline)\s+dates?\b|\bexpiry\b|\bdeadlines\b/i;
const EACH_WORDS =
  /每一?[個个筆笔項项條条]|各|逐[一筆笔項项條条]|分[別别]|一一|一[條条]相[對对]應|\b(?:one per|for each|each|separate|separately)\b/i;
const REMINDER_WORDS =
  /(?:建立|建好|建|設定|設置|設|设定|设置|设|加入|加上|加)(?:一[個个筆笔項项條条]|[個个])?(?:相[對对]應的|相对应的)?提醒|提醒我|\b(?:create|add|set)\s+(?:(?:a|one|separate)\s+)?reminders?\b|\bremind me\b/i;
const REFUSAL_OR_EXTRA_WORDS =
  /不要|不用|不必|不需要|無須|无需|取消|先[別别]|[別别]先|只[要想需](?:看|顯示|显示|列出)|(?:順便|顺便|同時|同时|另外|再)(?:幫我|帮我)?(?:記帳|记账|修改|刪除|删除|完成)|\b(?:don['’]t|do not|never)\b|\b(?:just|only)\s+(?:list|show)\b|\b(?:also|and)\s+(?:log|record|change|delete|complete)\b/i;
const OFFSET_WORDS =
  /提前|提早|前一天|一天前|延後|延后|之後|之后|工作日|每[天日週周月年]|\b(?:before|ahead|after|later|business day|daily|weekly|monthly|yearly)\b/i;

const HOW_TO =
  /^(?:請問|请问|我想問|我想问|我想了解|我想知道|想問|想问|想了解|想知道|請告訴我|请告诉我|請教|请教)?(?:我(?:自己)?(?:能不能|能否|可以|能夠|能够|該|该|要怎)|怎樣|怎样|怎麼|怎么|如何|能不能教我|教我|how\s+(?:do|can|could|would|should)\s+(?:i|we)\b|(?:can|could|should)\s+(?:i|we)\b|how\s+to\b)/i;
const FOLLOWING_REQUEST =
  /[?？.。!！,，;；\n]\s*(?:(?:那就|現在|现在|也|and\b)\s*)?(?:[請请](?:你)?(?:幫我|帮我)?|幫我|帮我|please\b|(?:create|set|add)\s+(?:a\s+)?reminders?\b)/i;

export function isHowToQuestion(text: string): boolean {
  const trimmed = caption(text);
  return HOW_TO.test(trimmed) && !FOLLOWING_REQUEST.test(trimmed);
}

const ADD_EXPIRY_DATES = [
  /^(?:請|请|麻煩|麻烦)?(?:幫我|帮我)?(?:加入|新增|加上)(?:這些|这些|各項|各项|每筆|每笔|各自的)?(?:到期日期?|截止日期?)[。.!！]*$/,
  /^(?:please\s+)?add\s+(?:(?:the|these|their)\s+)?(?:expiry|expiration|due)\s+dates?[.!]*$/i,
];

export function isAddExpiryDatesRequest(text: string): boolean {
  const trimmed = caption(text);
  return ADD_EXPIRY_DATES.some((pattern) => pattern.test(trimmed));
}

const PHOTO = "(?:這張|这张)?(?:圖片|圖|图片|图|照片|截圖|截图)";
const PHOTO_OBJECT = `${PHOTO}(?:中|裡面|里面|裡|里)?(?:的(?:待辦|待办|任務|任务|內容|内容|項目|项目))?`;
const ADD_THESE = [
  new RegExp(
    `^(?:(?:好|係|系|可以)[,，、.。!！\\s]*)?(?:請|请|麻煩|麻烦)?(?:幫我|帮我|幫忙|帮忙)?(?:[把將将]?(?:這些|这些|以上|上面|它|${PHOTO_OBJECT})都?|全部|全都|都)?(?:(?:加入|加上|加進|加进|新增|建立)(?:[到為为]?(?:待辦|待办|任務|任务|日曆|日历|行事曆|清單|清单))?|(?:轉|转|變|变)(?:換|换)?成(?:待辦|待办|任務|任务))(?:吧|啦|吖)?[。.!！~～\\s]*$`,
  ),
  /^(?:please\s+)?(?:add\s+(?:it|these|them|those|all of them)(?:\s+as\s+(?:to-dos|todos|tasks))?|(?:turn|convert)\s+(?:this|the)\s+(?:photo|picture|image|screenshot)\s+(?:into|to)\s+(?:to-dos|todos|tasks))(?:,?\s*please)?[.!]*$/i,
];

/** A request to add what the photo shows (its items, or their expiry dates). */
export function isAddTheseRequest(text: string): boolean {
  const trimmed = caption(text);
  return isAddExpiryDatesRequest(trimmed) || ADD_THESE.some((pattern) => pattern.test(trimmed));
}

const REMINDERS_BY_EXPIRY = [
  new RegExp(
    `^(?:(?:請|请|麻煩|麻烦)你?|幫我|帮我){0,2}(?:按照|按|依照|依|根據|根据)(?:${PHOTO}(?:中|內|内|上|裡面|里面|裡|里)?的)?(?:${EXPIRY_WORDS.source})(?:幫我|帮我)?(?:建立|建好|建|設定|設置|設|设定|设置|设|加入|加上|加)提醒[。.!！]*$`,
    "i",
  ),
  /^(?:please\s+)?(?:create|set|add)\s+(?:a\s+)?reminders?\s+(?:based on|by|using)\s+(?:the\s+)?(?:expiry|expiration|due)\s+dates?[.!]*$/i,
];

/** A request for one reminder per expiry date shown, without lead times or other requests. */
export function isRemindersPerExpiryRequest(text: string): boolean {
  const trimmed = caption(text);
  if (
    isHowToQuestion(trimmed) ||
    REFUSAL_OR_EXTRA_WORDS.test(trimmed) ||
    OFFSET_WORDS.test(trimmed)
  ) {
    return false;
  }
  return (
    REMINDERS_BY_EXPIRY.some((pattern) => pattern.test(trimmed)) ||
    (EXPIRY_WORDS.test(trimmed) && EACH_WORDS.test(trimmed) && REMINDER_WORDS.test(trimmed))
  );
}

const ANALYSIS =
  /^(?:(?:請|请)你?)?(?:幫我|帮我)?(?:please\s+)?(?:分析|比較|比较|總結|总结|說明|说明|解讀|解读|analy[sz]e|compare|summari[sz]e|explain)/i;
const ACTION_WORDS =
  /提醒|新增|新建|建立|設定|設置|设定|设置|記帳|記账|记帐|记账|存入|存下|加到|刪到|删到|改到|移到|刪除|删除|記下|記錄|记录|完成|匯入|导入|創建|创建|\b(?:remind|create|add|log|record|save|import|delete|change|update|schedule|mark|set|move)\b/i;

/**
 * Whether the photo model's answer is all the user gets. Requests to add what the photo
 * shows, expiry dates included, go on to the assistant, which proposes the tasks.
 */
export function photoReplySuffices(text: string, photoChat: PhotoChatReading): boolean {
  const trimmed = caption(text);
  if (isHowToQuestion(trimmed)) return true;
  if (isAddTheseRequest(trimmed)) return false;
  if (ANALYSIS.test(trimmed) && !ACTION_WORDS.test(trimmed)) return true;
  return photoChat.needsAssistant !== true && !isRemindersPerExpiryRequest(trimmed);
}
