// The persona tab's texts: Traditional Chinese (converted for Simplified locales) or English.
import { chineseTextTag } from "../../shell/localisation";
import type { AssistantPersona, StyleTraits } from "../../cloud/documents/assistantDocuments";

export interface PersonaTexts {
  heading: string;
  processedBy: string;
  mascotAlt: string;
  callName: string;
  userTitle: string;
  autonomy: string;
  autonomyModes: Record<AssistantPersona["autonomyMode"], string>;
  traits: Record<keyof StyleTraits, string>;
  addRule: string;
  add: string;
  removeRule(rule: string): string;
  clearThread(count: number): string;
  threadCleared: string;
  outfits: string;
  skin: string;
  accessory: string;
  noAccessory: string;
  ownKey: string;
  checkBalance: string;
  clear: string;
  failed: string;
  keyNotSaved: string;
}

const ENGLISH: PersonaTexts = {
  heading: "Dorvo v3 Persona & Outfits",
  processedBy: "Processed by DeepSeek",
  mascotAlt: "Dorvo",
  callName: "Assistant name",
  userTitle: "Call you",
  autonomy: "Autonomy",
  autonomyModes: { suggest: "Suggest", auto_safe: "Auto-safe", hands_off: "Read-only" },
  traits: {
    directness: "Directness",
    warmth: "Warmth",
    brevity: "Brevity",
    humor: "Humor",
    proactivity: "Proactivity",
  },
  addRule: "Add standing rule",
  add: "Add",
  removeRule: (rule) => `Remove ${rule}`,
  clearThread: (count) => `Clear synced thread (${count})`,
  threadCleared: "Cleared thread",
  outfits: "Outfits",
  skin: "Skin",
  accessory: "Accessory",
  noAccessory: "No accessory",
  ownKey: "Own DeepSeek API Key",
  checkBalance: "Check Balance",
  clear: "Clear",
  failed: "Failed",
  keyNotSaved: "The key could not be saved in the keyring.",
};

function chinese(locale: string): PersonaTexts {
  const zh = chineseTextTag(locale);
  return {
    heading: zh`多爾沃 v3 人設與裝扮`,
    processedBy: zh`由 DeepSeek 處理`,
    mascotAlt: "Dorvo",
    callName: zh`多爾沃暱稱`,
    userTitle: zh`稱呼你為`,
    autonomy: zh`自主程度`,
    autonomyModes: {
      suggest: zh`建議後確認`,
      auto_safe: zh`安全項目自動執行`,
      hands_off: zh`僅對話不改資料`,
    },
    traits: {
      directness: zh`直接`,
      warmth: zh`溫暖`,
      brevity: zh`簡潔`,
      humor: zh`幽默`,
      proactivity: zh`主動`,
    },
    addRule: zh`新增常駐規則`,
    add: zh`新增`,
    removeRule: (rule) => zh`移除 ${rule}`,
    clearThread: (count) => zh`清除對話同步 (${count})`,
    threadCleared: zh`已清除雲端對話視窗`,
    outfits: zh`多爾沃造型裝扮`,
    skin: zh`造型`,
    accessory: zh`配件`,
    noAccessory: zh`無配件`,
    ownKey: zh`自有 DeepSeek API Key`,
    checkBalance: zh`查詢餘額`,
    clear: zh`清除`,
    failed: zh`失敗`,
    keyNotSaved: zh`無法將金鑰存入鑰匙圈。`,
  };
}

export function personaTexts(locale: string): PersonaTexts {
  return locale.startsWith("zh") ? chinese(locale) : ENGLISH;
}
