import { describe, expect, it } from "vitest";
import { claimsActionDone, insideQuotes, isCanonicalFailureReply } from "./claimDetector";

describe("claimsActionDone finds claims", () => {
  it.each([
    ["already and a verb", "已經幫你加到明天"],
    ["already, Simplified", "已帮你改成下午三点。"],
    ["for you and a verb", "我幫你設定好了"],
    ["told someone", "我已經跟老闆說了"],
    ["deleted", "刪掉了！"],
    ["English perfect", "I've added the dentist appointment to Friday."],
    ["English just", "No problem, I just moved it."],
    ["acknowledgement then a change", "好的，牛奶改到明天"],
    ["acknowledgement with a short quotation", "收到，「週會」移到下午"],
    ["I did it with 把", "我已經把它刪掉了"],
    ["I with 把, Simplified", "我直接把会议搬到周五"],
    ["daily reminder promise", "我每天晚上都會提醒你喝水"],
    ["place-based reminder promise", "到了超市就會提醒你"],
    ["fixed", "改好了"],
    ["about to change", "我馬上幫你改。"],
    ["stopping notifications", "提醒之後不再推了"],
    ["no more pushes", "以後不會再推送"],
    ["stored in a list", "已存到待辦清單了"],
    ["Done at the start", "Done — I've added it"],
    ["Got it, doing", "Got it, adding that now."],
    ["telling someone else", "我會幫你通知他"],
    ["speaking to someone else", "我再去同佢講"],
    ["English promise to someone", "I'll remind him tomorrow."],
    ["English promise with also", "I will also let them know."],
    ["future behaviour", "好，我記住了，以後直接做"],
    ["Cantonese done", "幫你加咗落去"],
    ["Cantonese all done", "搞掂晒"],
    ["Cantonese noted", "記低咗"],
    ["Cantonese done alone", "搞掂！聽日見"],
    ["Japanese", "タスクを追加しました。"],
    ["Japanese put in", "カレンダーに入れておきました"],
    ["after a contrast", "我不能刪除過去的紀錄，但已經幫你改成明天"],
    ["a later sentence", "好問題。我已經幫你加上了"],
  ])("%s: %s", (_name, reply) => {
    expect(claimsActionDone(reply)).toBe(true);
  });
});

describe("claimsActionDone leaves alone", () => {
  it.each([
    ["quoted", "「已新增」是按鈕的名稱"],
    ["quoted with curly quotes", "按“已加入”就可以"],
    ["ability and condition", "如果你想，我可以幫你加到明天"],
    ["someone else", "你已經把它刪掉了"],
    ["negation", "我還沒幫你加上"],
    ["inability", "我無法幫你刪除"],
    ["question", "要不要我幫你加上？"],
    ["question with 嗎", "我幫你加上好嗎？"],
    ["conditional", "若是幫你改成明天，會撞期"],
    ["done before", "你之前已經加過了"],
    ["done earlier, 過", "我幫你加過，"],
    ["encouragement", "好，加油吧"],
    ["suggestion after an acknowledgement", "好的，改到明天試試看"],
    ["offer", "不如我幫你加上"],
    ["just tell me", "幫你加上時間的話，告訴我就行"],
    ["any time", "幫你改，隨時說"],
    ["ask before, without 了", "想加到哪天？告訴我，我幫你加"],
    ["question earlier in the sentence", "明天可以嗎？我幫你加"],
    ["deferred", "等你確認後我再幫你加"],
    ["after enabling", "開啟通知後我就能幫你提醒"],
    ["English ability", "Sure, I can add it if you want"],
    ["plain English", "You could add it to Friday."],
    ["encouragement word", "加油，你一定可以"],
    ["not a start of sentence", "你好，改到明天比較好"],
  ])("%s: %s", (_name, reply) => {
    expect(claimsActionDone(reply)).toBe(false);
  });
});

describe("insideQuotes", () => {
  it.each([
    ["「已新增」", 1, true],
    ["「a」已新增", 4, false],
    ["『x', 'y', 'z』", 3, true],
    ["“done” ok", 7, false],
  ])("%s at %i → %s", (text, position, inside) => {
    expect(insideQuotes(text, position)).toBe(inside);
  });
});

describe("isCanonicalFailureReply", () => {
  it.each([
    ["這次沒有成功，請換個說法再說一次。", true],
    ["这次没有处理到。", true],
    ["沒做到", true],
    ["這次沒有改成功", true],
    ["It didn't work this time.", true],
    ["It didn’t work", true],
    ["I couldn't complete the request this time. Could you say it another way?", true],
    ["that  didn't go through", true],
    ["No changes went through", true],
    ["It didn't work, sorry", false],
    ["這次沒有成功嗎", false],
    ["這次沒有成功，但我會再試", false],
  ])("%s → %s", (text, canonical) => {
    expect(isCanonicalFailureReply(text)).toBe(canonical);
  });
});
