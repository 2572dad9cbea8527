// The question wall and the user's problem reports with their follow-up threads. Every call
// needs a signed-in user who owns the current workspace account.
import type { SessionHost } from "../cloud/cloudClientTypes";
import type { NewReport } from "./feedback/report";

export async function listQuestionWall(cloud: SessionHost): Promise<unknown> {
  cloud.userId();
  return cloud.request("/rest/v1/rpc/list_question_wall", { method: "POST", body: {} });
}

export async function markQuestionReplySeen(cloud: SessionHost, id: string): Promise<void> {
  cloud.userId();
  await cloud.request("/rest/v1/rpc/mark_question_reply_seen", {
    method: "POST",
    body: { p_id: id },
  });
}

export async function listOwnBugReports(cloud: SessionHost): Promise<unknown> {
  const me = cloud.userId();
  return cloud.request(
    `/rest/v1/bug_reports?select=*&reporter_id=eq.${encodeURIComponent(me)}&order=created_at.desc&limit=50`,
  );
}

export async function submitBugReport(cloud: SessionHost, report: NewReport): Promise<unknown> {
  const me = cloud.userId();
  return cloud.request("/rest/v1/bug_reports", {
    method: "POST",
    body: {
      id: report.id,
      reporter_id: me,
      category: report.category,
      title: report.title.trim().slice(0, 120),
      description: report.description.trim().slice(0, 2000),
      app_version: report.appVersion,
      platform: report.platform,
      platform_version: report.platformVersion,
    },
    headers: { Prefer: "return=representation" },
  });
}

export async function fetchReportFollowups(cloud: SessionHost, reportId: string): Promise<unknown> {
  cloud.userId();
  return cloud.request(
    `/rest/v1/bug_report_followups?select=*&report_id=eq.${encodeURIComponent(reportId)}&order=created_at.asc`,
  );
}

export async function submitReportFollowup(
  cloud: SessionHost,
  reportId: string,
  message: string,
): Promise<unknown> {
  const me = cloud.userId();
  return cloud.request("/rest/v1/bug_report_followups", {
    method: "POST",
    body: { report_id: reportId, sender_id: me, sender_role: "user", message: message.trim() },
    headers: { Prefer: "return=representation" },
  });
}
