import { describe, expect, it } from "vitest";
import { classifyReply, declineFollowUpRequest, isWhyQuestion } from "./replyClassifier";

describe("classifyReply", () => {
  it.each([
    ["好呀", "confirm"],
    ["好", "confirm"],
    ["係呀！", "confirm"],
    ["OK 👍🏽", "confirm"],
    ["Yes, thanks a lot!", "confirm"],
    ["好的，謝謝", "confirm"],
    ["可以，麻煩晒", "confirm"],
    ["嗯嗯", "confirm"],
    ["はい、お願いします", "confirm"],
    ["没问题，就这样", "confirm"],
    ["Sure, go ahead.", "confirm"],
    ["好呀，但係改去聽日", "decline"],
    ["yes but tomorrow", "decline"],
    ["no", "decline"],
    ["No thanks", "decline"],
    ["好不要", "decline"],
    ["好啊，不要了", "decline"],
    ["不用了", "decline"],
    ["Actually, make it Friday", "decline"],
    ["いいえ", "decline"],
    ["好，加埋牛奶", "other"],
    ["yesterday", "other"],
    ["好？", "other"],
    ["ok?", "other"],
    ["notebook", "other"],
    ["買牛奶", "other"],
    [`yes ${"x".repeat(66)}`, "other"],
  ])("%s → %s", (text, kind) => {
    expect(classifyReply(text)).toBe(kind);
  });
});

describe("declineFollowUpRequest", () => {
  it.each([
    ["不用了，改為新增買牛奶", "新增買牛奶"],
    ["No, add milk to my list", "add milk to my list"],
    ["no thanks, but could you create a task for rent", "could you create a task for rent"],
    ["唔使啦，幫我刪除舊嘅會議", "幫我刪除舊嘅會議"],
    ["いいえ、別のタスクを追加して", "別のタスクを追加して"],
    ["no, add it", undefined],
    ["不用，刪除這個", undefined],
    ["算了", undefined],
    ["好呀", undefined],
    ["新增買牛奶", undefined],
  ])("%s → %s", (text, request) => {
    expect(declineFollowUpRequest(text)).toBe(request);
  });
});

describe("isWhyQuestion", () => {
  it.each([
    ["點解呀？", true],
    ["为什么呢", true],
    ["Why?", true],
    ["what do you mean", true],
    ["なぜ", true],
    ["點解要加？", false],
    ["why not", false],
  ])("%s → %s", (text, why) => {
    expect(isWhyQuestion(text)).toBe(why);
  });
});
