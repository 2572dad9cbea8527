import { describe, expect, it } from "vitest";
import {
  isAddExpiryDatesRequest,
  isAddTheseRequest,
  isHowToQuestion,
  isRemindersPerExpiryRequest,
  photoReplySuffices,
} from "./photoCaptions";

describe("photoReplySuffices", () => {
  it.each([
    ["a how-to question", "怎麼把這個加到行事曆？", false, true],
    ["a how-to question in English", "How do I add this to my calendar?", true, true],
    ["a request after a question", "怎麼辦？請幫我加入", false, true],
    ["the same when the model asks for the assistant", "怎麼辦？請幫我加入", true, false],
    ["adding the photo's items", "把這些加入待辦", false, false],
    ["adding them all", "全部加入待辦吧", false, false],
    ["adding in English", "add these as tasks please", false, false],
    ["adding the expiry dates", "幫我加入這些到期日", false, false],
    ["adding the expiry dates in English", "Please add the expiry dates.", false, false],
    ["verb before the object", "加入這些", false, true],
    ["an analysis", "幫我分析這張帳單", true, true],
    ["an analysis with an action", "分析後幫我記帳", false, true],
    ["an analysis with an action, assistant asked", "分析後幫我記帳", true, false],
    ["reminders by expiry", "按照圖片的到期日幫我建立提醒", false, false],
    ["reminders by expiry with a lead", "按照到期日建立提醒，提前一天", false, true],
    ["a plain caption", "好看嗎", false, true],
  ])("%s: %s", (_name, text, needsAssistant, suffices) => {
    expect(photoReplySuffices(text, { needsAssistant })).toBe(suffices);
  });
});

describe("caption requests", () => {
  it.each([
    ["怎麼把這個加到行事曆？", true],
    ["請問我可以怎樣設定？", true],
    ["how to set this up", true],
    ["怎麼辦？請幫我加入", false],
    ["How do I do it? Please add a reminder", false],
    ["加入這些", false],
  ])("isHowToQuestion %s → %s", (text, howTo) => {
    expect(isHowToQuestion(text)).toBe(howTo);
  });

  it.each([
    ["請幫我新增各項到期日期。", true],
    ["add their due dates", true],
    ["加入到期日，提前一天", false],
  ])("isAddExpiryDatesRequest %s → %s", (text, request) => {
    expect(isAddExpiryDatesRequest(text)).toBe(request);
  });

  it.each([
    ["好，請幫我把圖片中的待辦都加入到待辦", true],
    ["將截圖裡面的內容轉換成任務", true],
    ["turn this screenshot into tasks", true],
    ["加入這些", false],
    ["把這些加入待辦，然後刪除舊的", false],
  ])("isAddTheseRequest %s → %s", (text, request) => {
    expect(isAddTheseRequest(text)).toBe(request);
  });

  it.each([
    ["set reminders based on the expiry dates", true],
    ["每一個到期日都建立一個提醒", true],
    ["每一個到期日都建立一個提醒，不要重複", false],
    ["每一個到期日都建立一個提醒，每天", false],
    ["create a reminder for each expiry date", true],
  ])("isRemindersPerExpiryRequest %s → %s", (text, request) => {
    expect(isRemindersPerExpiryRequest(text)).toBe(request);
  });
});
