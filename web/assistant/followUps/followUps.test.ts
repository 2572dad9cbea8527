import { describe, expect, it } from "vitest";
import type { ChatMessage } from "../../tasks/chatTypes";
import { formatDayKey } from "../heuristics/dayWords";
import {
  deadlineCorrection,
  lastOfferRequest,
  parseRemindMe,
  resolveConfirmReply,
  resolveRemindMe,
} from "./followUps";
import { foldReply } from "../heuristics/replyFolding";
import {
  isBareAddOffer,
  isDateOnlyAnswer,
  isPlainTurn,
  offerDates,
  sameSubject,
  subjectOf,
  subjectWords,
} from "./followUpVocabulary";

// Wednesday 8 April 2026, 10:00 local time; each message a minute later.
const START = new Date(2026, 3, 8, 10, 0);
const day = (offset: number) =>
  formatDayKey(new Date(START.getFullYear(), START.getMonth(), START.getDate() + offset));

function chat(...turns: string[]): ChatMessage[] {
  return turns.map((content, index) => ({
    id: `m${index}`,
    role: index % 2 === 0 ? "user" : "assistant",
    content,
    createdAt: new Date(START.getTime() + index * 60_000).toISOString(),
  }));
}

describe("resolveConfirmReply", () => {
  it("proposes the subject the user named when the offer names it", () => {
    expect(resolveConfirmReply("好", chat("買牛奶", "要唔要幫你把買牛奶加入待辦？"))).toEqual({
      offerMessageId: "m1",
      originalSubject: "買牛奶",
      anchorISO: new Date(START).toISOString(),
      sourceText: "買牛奶",
    });
  });

  it("reads Simplified text and 要不要 the same way", () => {
    expect(
      resolveConfirmReply("好的", chat("买牛奶", "要不要帮你把买牛奶加入待办？"))?.originalSubject,
    ).toBe("买牛奶");
  });

  it("leaves a subject with a date but no deadline word to the model", () => {
    expect(
      resolveConfirmReply("好", chat("明天要買牛奶", "要唔要幫你把買牛奶加入待辦？")),
    ).toBeNull();
  });

  it("follows a deadline question back to the subject", () => {
    const history = chat(
      "買牛奶",
      "截止日期是幾時？",
      "明天",
      "要唔要幫你把買牛奶加入待辦，截止日期明天？",
    );
    expect(resolveConfirmReply("好", history)).toEqual({
      offerMessageId: "m3",
      originalSubject: "買牛奶",
      anchorISO: history[0].createdAt,
      sourceText: `買牛奶 · deadline ${day(1)}`,
      deadlineDay: day(1),
    });
  });

  it("reads a deadline the user wrote with its subject", () => {
    const history = chat("交報告，截止日期後天", "要唔要幫你把交報告加入待辦，截止後天？");
    expect(resolveConfirmReply("ok", history)?.deadlineDay).toBe(day(2));
  });

  it("resolves a bare offer only when the whole offer is bare", () => {
    expect(resolveConfirmReply("好", chat("買牛奶", "要唔要加入待辦？"))?.originalSubject).toBe(
      "買牛奶",
    );
    expect(resolveConfirmReply("好", chat("買牛奶", "好主意！要唔要加入待辦？"))).toBeNull();
  });

  it.each([
    ["a clock time", "買牛奶", "要唔要幫你把買牛奶加入待辦，下午三點？"],
    ["an amount", "買牛奶", "要唔要幫你把買牛奶加入待辦，預算 50 元？"],
    ["還是", "買牛奶", "要唔要幫你把買牛奶加入待辦，還是買麵包？"],
    ["同埋", "買牛奶", "要唔要幫你把買牛奶同埋雞蛋加入待辦？"],
    ["or", "buy milk", "Shall I add buy milk or bread?"],
    ["a list", "買牛奶", "要唔要幫你加入待辦？\n- 買牛奶\n- 買麵包"],
    ["another subject", "買牛奶", "要唔要幫你把買麵包加入待辦？"],
    ["a refusal", "唔使買牛奶", "要唔要幫你把買牛奶加入待辦？"],
    ["a question", "買牛奶？", "要唔要幫你把買牛奶加入待辦？"],
    ["a filler subject", "這個", "要唔要加入待辦？"],
    ["no offer", "買牛奶", "買牛奶好重要。"],
  ])("answers nothing for %s", (_name, subject, offer) => {
    expect(resolveConfirmReply("好", chat(subject, offer))).toBeNull();
  });

  it("answers nothing for a reply that is not a bare yes", () => {
    expect(
      resolveConfirmReply("好，加埋牛奶", chat("買牛奶", "要唔要幫你把買牛奶加入待辦？")),
    ).toBeNull();
    expect(resolveConfirmReply("不用", chat("買牛奶", "要唔要幫你把買牛奶加入待辦？"))).toBeNull();
  });

  it("answers nothing after a photo or an offer with cards", () => {
    const history = chat("買牛奶", "要唔要幫你把買牛奶加入待辦？");
    expect(resolveConfirmReply("好", [{ ...history[0], image: {} }, history[1]])).toBeNull();
    const withCards = [history[0], { ...history[1], cards: [{ kind: "taskActions" }] }];
    expect(resolveConfirmReply("好", withCards)).toBeNull();
  });

  it("moves a resolved deadline when the user corrects it and the new offer repeats it", () => {
    const base = [
      "交報告",
      "截止日期是幾時？",
      "明天",
      "要唔要幫你把交報告加入待辦，截止日期明天？",
    ];
    const corrected = chat(...base, "改到後天", "要唔要幫你把交報告加入待辦，截止日期改為後天？");
    expect(resolveConfirmReply("好", corrected)).toMatchObject({
      offerMessageId: "m5",
      originalSubject: "交報告",
      deadlineDay: day(2),
      sourceText: `交報告 · deadline ${day(2)}`,
    });
    const notRepeated = chat(...base, "改到後天", "要唔要幫你把交報告加入待辦，截止日期明天？");
    expect(resolveConfirmReply("好", notRepeated)).toBeNull();
  });
});

describe("deadlineCorrection", () => {
  it.each([
    ["改到後天", day(2)],
    ["唔係，改成星期五", day(2)],
    ["好，但係改到後天", day(2)],
    ["actually friday", day(2)],
    ["no, friday instead", day(2)],
    ["後天", undefined],
    ["好，後天", undefined],
    ["改到後天或者大後天", undefined],
    ["改到大概後天", undefined],
    ["改到後天買牛奶", undefined],
  ])("%s → %s", (text, corrected) => {
    expect(deadlineCorrection(foldReply(text), START)).toBe(corrected);
  });
});

describe("resolveRemindMe", () => {
  it("turns a confirmed remind-me request into a reminder", () => {
    const history = chat("提醒我明天下午三點交報告", "要唔要幫你設定提醒？");
    expect(resolveRemindMe(history)).toEqual({
      title: "交報告",
      at: `${day(1)}T15:00:00`,
      sourceText: `交報告 · reminder ${day(1)}T15:00:00`,
    });
  });

  it("reads an hour without its part of day as the next such time of day, as the model does", () => {
    const history = chat("提醒我明天三點交報告", "要唔要幫你設定提醒？");
    expect(resolveRemindMe(history)?.at).toBe(`${day(1)}T15:00:00`);
    const request = "提醒我明天三點交報告";
    expect(parseRemindMe(request, START, "要唔要設定下午三點嘅提醒？")?.at).toBe(
      `${day(1)}T15:00:00`,
    );
    expect(parseRemindMe(request, START, "要唔要設定凌晨三點嘅提醒？")).toBeUndefined();
    expect(parseRemindMe(request, START, "三點到五點？")).toBeUndefined();
  });

  it("reads English requests", () => {
    const history = chat("Remind me tomorrow at 9am to call mom", "Want me to set a reminder?");
    expect(resolveRemindMe(history)).toMatchObject({ title: "call mom", at: `${day(1)}T09:00:00` });
  });

  it.each([
    ["repetition", "提醒我每天下午三點食藥"],
    ["a lead", "提醒我明天下午三點交報告，提前十分鐘"],
    ["no clock", "提醒我明天交報告"],
    ["a clock range", "提醒我明天下午三點到五點開會"],
    ["two dates", "提醒我明天同後天下午三點交報告"],
    ["no date", "提醒我下午三點交報告"],
    ["no title", "提醒我明天下午三點"],
  ])("answers nothing for %s", (_name, request) => {
    expect(resolveRemindMe(chat(request, "要唔要幫你設定提醒？"))).toBeUndefined();
  });

  it("needs the offer to be about the same operation", () => {
    expect(lastOfferRequest(chat("提醒我明天下午三點交報告", "要唔要幫你刪除報告？"))).toBeNull();
    expect(lastOfferRequest(chat("提醒我明天下午三點交報告", "要唔要幫你設定提醒？"))?.op).toBe(
      "create",
    );
  });

  it("reads a plain add request with one date as a creation", () => {
    expect(lastOfferRequest(chat("明天買牛奶", "要唔要幫你把買牛奶加入待辦？"))?.op).toBe("create");
    expect(lastOfferRequest(chat("明天買牛奶", "買牛奶好重要"))).toBeNull();
  });

  it("does not read the same hour as passed on today's date", () => {
    const late = new Date(2026, 3, 8, 20, 0);
    expect(parseRemindMe("提醒我今天三點交報告", late, "")).toBeUndefined();
    expect(parseRemindMe("提醒我今天晚上九點交報告", late, "")?.at).toBe(`${day(0)}T21:00:00`);
  });
});

describe("the plain-turn rules", () => {
  const base = chat("買牛奶")[0];

  it.each([
    ["a plain message", base, true],
    ["the other role", base, false, "assistant"],
    ["a photo", { ...base, image: { caption: "x" } }, false],
    ["an off-topic reply", { ...base, offTopicGuided: true }, false],
    ["a wait marker", { ...base, localAwait: true }, false],
    ["action cards", { ...base, cards: [{ kind: "taskActions" }] }, false],
    ["an empty card", { ...base, cards: [{}] }, false],
    ["other cards", { ...base, cards: [{ kind: "taskSummary" }] }, true],
    ["proposals", { ...base, taskActions: [{}] }, false],
    ["blank content", { ...base, content: "  " }, false],
    ["long content", { ...base, content: "x".repeat(1501) }, false],
    ["a bad time", { ...base, createdAt: "soon" }, false],
  ])("%s", (_name, message, plain, role = "user") => {
    expect(isPlainTurn(message as ChatMessage, role as ChatMessage["role"])).toBe(plain);
  });
});

describe("subjects, offers and date answers", () => {
  it.each([
    ["明天", true],
    ["應該係後天啦", true],
    ["截止日期 4/20", true],
    ["it's due friday", true],
    ["明天買牛奶", false],
  ])("isDateOnlyAnswer %s → %s", (text, dateOnly) => {
    expect(isDateOnlyAnswer(text)).toBe(dateOnly);
  });

  it.each([
    ["我明天要交報告啦", "交報告"],
    ["I need to finish the slides deadline", "finish the slides"],
    ["請幫我買牛奶。", "買牛奶"],
  ])("subjectOf %s → %s", (text, subject) => {
    expect(subjectOf(text)).toBe(subject);
  });

  it("compares subjects word for word with the offer's own clause", () => {
    expect(subjectWords("要唔要幫你把買牛奶加入待辦？")).toEqual(["買牛奶"]);
    expect(sameSubject("買牛奶", "好呀。要唔要幫你把買牛奶加入待辦？")).toBe(true);
    expect(sameSubject("買牛奶", "要唔要幫你把買牛奶同麵包加入待辦？")).toBe(false);
    expect(sameSubject("buy milk", "Shall I add buy milk as a task?")).toBe(true);
  });

  it.each([
    ["要唔要加入待辦？", true],
    ["要不要我幫你把這件事加到任務？", true],
    ["Shall I add it as a task?", true],
    ["これをタスクに追加しましょうか？", true],
    ["要唔要加入待辦，截止明天？", false],
  ])("isBareAddOffer %s → %s", (text, bare) => {
    expect(isBareAddOffer(text)).toBe(bare);
  });

  it("reads a quoted relative day of an earlier day's message from that day", () => {
    const userTime = new Date(2026, 3, 7, 22, 0);
    const offerTime = new Date(2026, 3, 8, 8, 0);
    const user = "明天交報告";
    expect(offerDates("你講嘅「明天」即係 4/8？", offerTime, user, userTime)).toEqual([day(0)]);
    expect(offerDates("你講嘅「明天」？", offerTime, user, userTime)).toEqual([day(0), day(1)]);
    expect(offerDates("「明天」定今日？", offerTime, user, userTime)).toEqual([day(0), day(1)]);
    expect(offerDates("截止明天？", offerTime, "交報告", userTime)).toEqual([day(1)]);
  });
});
