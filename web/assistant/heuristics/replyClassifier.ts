// What a short reply to an assistant offer means: a yes, a no (possibly with a new request
// behind it) or something else, and whether it only asks why.
import { foldReply } from "./replyFolding";

export type ReplyClass = "confirm" | "decline" | "other";

const YES_BEFORE_DECLINE = "(?:係|好|對|可以|yes|okay|sure)[呀啊啦的!,.\\s]*";
const DECLINE_WORDS =
  "唔係|唔使|咪住|咪加|先唔|唔好|不用|不對|不是|先不|不需要|不要|算了|等一下|取消|いいえ|違う|やめ|待って|(?:nope|no|not|don['’]t|do not|actually|instead|never mind)(?![a-z])";
/** A reply that begins by declining, possibly after a yes (folded text). */
export const DECLINE_START = new RegExp(`^(?:${YES_BEFORE_DECLINE})?(?:${DECLINE_WORDS})`);

/** A yes word at the start of folded text. */
export const YES_START =
  /^(?:(?:冇問題|沒問題|冇錯|沒錯|可以|係|系|啱|好|得|對|是)[呀啊嘅㗎架啦喇的哦喔噢嘞]?|嗯嗯|嗯|okay|ok|yes|yeah|yep|sure|go ahead|please do|はい|うん|ええ|いいよ|もちろん|お願いします)/;
const EDGE_PUNCTUATION = "[\\s,，、.。!！~～\\u{1F44D}\\u{1F3FB}-\\u{1F3FF}]";
const CONTRAST = /^(?:但係|但|不過|不对|不對|唔|不要|改|but(?![a-z])|actually|except|でも|ただし)/;
const THANKS = new RegExp(
  `^(?:醒目仔?|叻[呀啊]?|聰明|無錯|冇錯|就咁|就這樣|就這麼辦|唔該[晒哂]?|麻煩[你晒]?|謝謝你?|多謝[你晒]?|拜託了?|please|thanks(?: a lot)?|thank you|exactly|that's right|go ahead|please do|お願いします|お願い|ありがとう(?:ございます)?|その通り)${EDGE_PUNCTUATION}*$`,
  "u",
);
const LEADING = new RegExp(`^${EDGE_PUNCTUATION}+`, "u");
const TRAILING = new RegExp(`${EDGE_PUNCTUATION}+$`, "u");

export function classifyReply(text: string): ReplyClass {
  const folded = foldReply(text);
  if (DECLINE_START.test(folded)) return "decline";
  if (folded.length > 64 || /[?？]/.test(folded)) return "other";
  const yes = YES_START.exec(folded);
  if (!yes) return "other";
  const rest = folded.slice(yes[0].length).replace(LEADING, "").replace(TRAILING, "");
  if (CONTRAST.test(rest)) return "decline";
  return rest === "" || THANKS.test(rest) ? "confirm" : "other";
}

const LEADING_DECLINES = new RegExp(
  `^(?:(?:(?:actually|instead|no thanks|not now|nope|no|never mind)(?![a-z])|(?:不用|不需要|不要)了?|算了|取消|唔使啦?|唔好加?|いいえ)[\\s\\p{P}]*)+`,
  "iu",
);
const CONNECTIVE =
  /^(?:(?:but|instead)(?![a-z])|另外|還是|还是|改為|改为|不過|不过|改めて)[\s,，]*/i;
const ENGLISH_REQUEST =
  /^(?:(?:please|can you|could you)\s+)?(?:add|create|schedule|record|save|delete|remove|complete|move|update|rename)\s+(?!(?:it|that|this one|this task)(?![a-z]))\S/i;
const CHINESE_REQUEST =
  /^(?:請|请|麻煩|麻烦)?你?(?:幫我|帮我)?(?:新增|建立|新建|增加|加個|加个|記一筆|记一笔|刪除|删除|完成|改名|修改)(?!它|嗰個|這個|这个|那個|那个)/;
const JAPANESE_REQUEST = /^(?:新しく|別の).{0,50}?(?:追加|登録)/;

/** For a declining reply that goes on to ask something new, that new request. */
export function declineFollowUpRequest(text: string): string | undefined {
  if (classifyReply(text) !== "decline") return undefined;
  const rest = text.trim().replace(LEADING_DECLINES, "").replace(CONNECTIVE, "").trim();
  const isRequest =
    ENGLISH_REQUEST.test(rest) || CHINESE_REQUEST.test(rest) || JAPANESE_REQUEST.test(rest);
  return isRequest ? rest : undefined;
}

const WHY =
  /^(?:點解[呀啊呢]?|為什麼呢?|為何|怎麼說|why(?: is that)?|how so|what do you mean|どうして|なぜ)[\s?？.。!！]*$/;

export function isWhyQuestion(text: string): boolean {
  return WHY.test(foldReply(text));
}
