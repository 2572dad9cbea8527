// The label of a share's status, from the locale tables with an inline fallback.
import { chineseTextTag, translate } from "../../shell/localisation";

type Tag = ReturnType<typeof chineseTextTag>;

interface StatusLabel {
  key: string;
  zh: (zh: Tag) => string;
  en: string;
}

export const ASSIGNMENT_STATUS_LABELS: Readonly<Record<string, StatusLabel>> = {
  pending: { key: "friends.assignmentPending", zh: (zh) => zh`等待回覆`, en: "Waiting for reply" },
  accepted: { key: "friends.assignmentAccepted", zh: (zh) => zh`進行中`, en: "In progress" },
  completed: { key: "friends.assignmentCompleted", zh: (zh) => zh`已完成`, en: "Completed" },
  rejected: { key: "friends.assignmentRejected", zh: (zh) => zh`已拒絕`, en: "Rejected" },
  retracted: { key: "friends.assignmentRetracted", zh: (zh) => zh`已撤銷`, en: "Withdrawn" },
  abandoned: {
    key: "friends.assignmentAbandoned",
    zh: (zh) => zh`無法完成`,
    en: "Unable to complete",
  },
};

const UNKNOWN: StatusLabel = {
  key: "profile.providerUnknown",
  zh: (zh) => zh`未知`,
  en: "Unknown",
};

export function assignmentStatusLabel(locale: string, status: unknown): string {
  const label =
    typeof status === "string" && Object.hasOwn(ASSIGNMENT_STATUS_LABELS, status)
      ? ASSIGNMENT_STATUS_LABELS[status]
      : UNKNOWN;
  const fallback = locale.startsWith("zh") ? label.zh(chineseTextTag(locale)) : label.en;
  return translate(locale, label.key, fallback);
}
