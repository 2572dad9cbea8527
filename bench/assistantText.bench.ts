// Classifies 10,000 mixed short replies and runs the claim detector over 10,000 replies.
// Prints medians per text; asserts nothing about time.
import { expect, test } from "vitest";
import { claimsActionDone } from "../web/assistant/heuristics/claimDetector";
import { classifyReply } from "../web/assistant/heuristics/replyClassifier";

const RUNS = 7;
const COUNT = 10_000;

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function timedEach(texts: string[], run: (text: string) => unknown): number {
  const times: number[] = [];
  for (let index = 0; index < RUNS; index += 1) {
    const start = performance.now();
    for (const text of texts) run(text);
    times.push(performance.now() - start);
  }
  return (median(times) * 1000) / texts.length;
}

const REPLIES = [
  "好",
  "好呀，但係改去聽日",
  "OK 👍",
  "不用了，改為新增買牛奶",
  "yes please",
  "No thanks",
  "好，加埋牛奶",
  "はい、お願いします",
  "可以，麻煩晒",
  "没问题，就这样",
  "yesterday",
  "算了",
  "Sure, go ahead.",
  "嗯嗯",
  "actually make it Friday",
  "好？",
];

const ASSISTANT_REPLIES = [
  "已經幫你加到明天",
  "如果你想，我可以幫你加到明天",
  "你已經把它刪掉了",
  "等你確認後我再幫你加",
  "Done — I've added it",
  "Sure, I can add it if you want",
  "好，我記住了，以後直接做",
  "明天天氣不錯，記得帶傘。下午三點的會議在三樓，會議前可以先看看上次的紀錄。",
  "Here is your plan for the week: gym on Monday, groceries on Wednesday and the dentist on Friday.",
  "要不要我幫你加上？",
  "タスクを追加しました。",
  "搞掂！聽日見",
];

test("assistant text figures", () => {
  const replies = Array.from(
    { length: COUNT },
    (_, index) => `${REPLIES[index % REPLIES.length]}${index % 3 === 0 ? "" : " "}`,
  );
  const answers = Array.from(
    { length: COUNT },
    (_, index) => ASSISTANT_REPLIES[index % ASSISTANT_REPLIES.length],
  );
  expect(classifyReply(replies[0])).toBe("confirm");
  expect(claimsActionDone(answers[0])).toBe(true);

  const classifyUs = timedEach(replies, classifyReply);
  const claimUs = timedEach(answers, claimsActionDone);
  console.log(
    `assistant: classifying 10,000 mixed short replies: ${classifyUs.toFixed(2)} µs per reply (aim 50 µs)`,
  );
  console.log(
    `assistant: claimsActionDone over 10,000 replies: ${claimUs.toFixed(2)} µs per reply (aim 50 µs)`,
  );
});
