// The question wall with the maker's replies, and the user's problem reports with their
// follow-up threads. Both need a signed-in user; a guest sees the panel's sign-in hint.
import { Bug, Check, MessageSquare, RefreshCw, Send } from "lucide-react";
import { useCallback, useEffect, useMemo, useState } from "react";
import { PressButton } from "../shell/components/PressButton";
import { chineseTextTag } from "../shell/localisation";
import { isCloudError } from "../cloud/cloudError";
import { cloudErrorText } from "../cloud/cloudErrorText";
import { cloudText } from "../cloud/cloudText";
import type { DesktopCloud } from "../cloud/desktopCloud";
import * as feedback from "./feedbackCalls";
import { categoryLabel, reportCategories, senderLabel, statusLabel } from "./feedback/labels";
import { newReport, TITLE_LIMIT, type ReportCategory } from "./feedback/report";
import {
  filterWallByVersion,
  hasUnseenReply,
  normaliseWallItem,
  searchWall,
  sortWall,
  wallVersions,
  type WallItem,
} from "./feedback/wall";
import "./panel/accountPanel.css";
import "./feedback/feedback.css";

interface Report {
  id: string;
  category: string;
  title: string;
  description: string;
  status: string;
  reply: string;
}

interface Followup {
  id: string;
  senderRole: string;
  message: string;
}

const text = (value: unknown) => (typeof value === "string" ? value : "");
const objects = (rows: unknown[]) =>
  rows.filter((row): row is Record<string, unknown> => typeof row === "object" && row !== null);

/** The sentence of a failed cloud call, else the panel's own fallback sentence. */
function failureText(locale: string, failure: unknown, fallback: string): string {
  const code = (failure as { code?: unknown } | null)?.code;
  return typeof code === "string" ? cloudErrorText(locale, failure) : fallback;
}

export interface FeedbackPanelProps {
  cloud: DesktopCloud;
  locale: string;
  userId: string | null;
  version: string;
}

export function FeedbackPanel({ cloud, locale, userId, version }: FeedbackPanelProps) {
  // One tag per locale: the loader depends on the texts, so a new tag every render would load
  // again after every render.
  const zh = useMemo(() => (locale.startsWith("zh") ? chineseTextTag(locale) : null), [locale]);
  const [tab, setTab] = useState<"wall" | "report">("wall");
  const [busy, setBusy] = useState(false);
  const [notice, setNotice] = useState("");
  const [error, setError] = useState("");
  const [wall, setWall] = useState<WallItem[]>([]);
  const [reports, setReports] = useState<Report[]>([]);
  const [search, setSearch] = useState("");
  const [chosenVersion, setChosenVersion] = useState("");
  const [category, setCategory] = useState<ReportCategory>("crash");
  const [title, setTitle] = useState("");
  const [description, setDescription] = useState("");
  const [thread, setThread] = useState<{ id: string; items: Followup[] } | null>(null);
  const [followup, setFollowup] = useState("");
  const signInHint = zh ? zh`請登入後回報問題` : "Sign in required to submit reports";

  const load = useCallback(async () => {
    setBusy(true);
    setError("");
    try {
      const [rows, own] = await Promise.all([
        feedback.listQuestionWall(cloud),
        userId ? feedback.listOwnBugReports(cloud) : Promise.resolve([]),
      ]);
      if (Array.isArray(rows)) {
        setWall(sortWall(objects(rows).flatMap((row) => normaliseWallItem(row) ?? [])));
      }
      if (Array.isArray(own)) {
        setReports(
          objects(own)
            .map((row) => ({
              id: text(row.id),
              category: text(row.category) || "other",
              title: text(row.title),
              description: text(row.description),
              status: text(row.status) || "pending",
              reply: text(row.reply),
            }))
            .filter((report) => report.id !== ""),
        );
      }
    } catch (failure) {
      // A guest's wall fails for want of a sign-in: the panel's sign-in hint says why.
      setError(
        isCloudError(failure, "auth")
          ? signInHint
          : failureText(locale, failure, zh ? zh`載入失敗` : "Failed to load"),
      );
    } finally {
      setBusy(false);
    }
  }, [cloud, userId, signInHint, zh, locale]);

  useEffect(() => {
    const timer = setTimeout(() => void load(), 0);
    return () => clearTimeout(timer);
  }, [load]);

  const versions = useMemo(() => wallVersions(wall), [wall]);
  const shown = searchWall(filterWallByVersion(wall, chosenVersion), search);

  const markSeen = (id: string) =>
    feedback.markQuestionReplySeen(cloud, id).then(
      () =>
        setWall((items) =>
          items.map((item) => (item.id === id ? { ...item, replySeen: true } : item)),
        ),
      () => {},
    );

  const submitReport = async () => {
    setBusy(true);
    setNotice("");
    setError("");
    try {
      await feedback.submitBugReport(
        cloud,
        newReport({ category, title, description }, version, {
          userAgent: navigator.userAgent,
          platform: navigator.platform,
        }),
      );
      setTitle("");
      setDescription("");
      setNotice(zh ? zh`已送出回報` : "Report submitted");
      setBusy(false);
      await load();
    } catch (failure) {
      setError(failureText(locale, failure, zh ? zh`送出失敗` : "Submit failed"));
      setBusy(false);
    }
  };

  const openThread = async (id: string) => {
    let items: Followup[] = [];
    try {
      const rows = await feedback.fetchReportFollowups(cloud, id);
      if (Array.isArray(rows)) {
        items = objects(rows).map((row) => ({
          id: text(row.id),
          senderRole: text(row.sender_role) || "user",
          message: text(row.message),
        }));
      }
    } catch {
      items = [];
    }
    setThread({ id, items });
  };

  const sendFollowup = async () => {
    if (!thread) return;
    setBusy(true);
    setError("");
    try {
      await feedback.submitReportFollowup(cloud, thread.id, followup);
      setFollowup("");
      await openThread(thread.id);
    } catch (failure) {
      setError(failureText(locale, failure, zh ? zh`傳送失敗` : "Send failed"));
    } finally {
      setBusy(false);
    }
  };

  const categories = reportCategories(zh);

  return (
    <section className="settings-section cloud-sync-card feedback-panel" aria-busy={busy}>
      <h2>{zh ? zh`問題牆與回報` : "Question Wall & Feedback"}</h2>
      <div className="feedback-tabs" role="tablist">
        <PressButton
          role="tab"
          aria-selected={tab === "wall"}
          className={tab === "wall" ? "is-active" : undefined}
          onClick={() => setTab("wall")}
        >
          <MessageSquare size={14} aria-hidden="true" /> {zh ? zh`問題牆` : "Question Wall"}
          {hasUnseenReply(wall) && (
            <span className="unread-dot" role="img" aria-label={zh ? zh`未讀` : "unread"} />
          )}
        </PressButton>
        <PressButton
          role="tab"
          aria-selected={tab === "report"}
          className={tab === "report" ? "is-active" : undefined}
          onClick={() => setTab("report")}
        >
          <Bug size={14} aria-hidden="true" /> {zh ? zh`回報問題` : "Bug Report"}
        </PressButton>
        <PressButton
          aria-label={cloudText(locale, "refresh")}
          disabled={busy}
          onClick={() => void load()}
        >
          <RefreshCw size={14} aria-hidden="true" />
        </PressButton>
      </div>
      {tab === "wall" ? (
        <div className="question-wall-view">
          <div className="cloud-actions">
            <input
              type="search"
              placeholder={zh ? zh`搜尋問題或回覆` : "Search questions or replies"}
              aria-label={zh ? zh`搜尋問題或回覆` : "Search questions or replies"}
              value={search}
              onChange={(event) => setSearch(event.target.value)}
            />
            {versions.length > 0 && (
              <select
                value={chosenVersion}
                onChange={(event) => setChosenVersion(event.target.value)}
              >
                <option value="">{zh ? zh`全部版本` : "All versions"}</option>
                {versions.map((v) => (
                  <option key={v} value={v}>
                    {v}
                  </option>
                ))}
              </select>
            )}
          </div>
          <div className="question-wall-list">
            {shown.map((item) => (
              <article key={item.id} className="question-wall-card">
                <div className="cloud-actions">
                  <span className="pill">{categoryLabel(zh, item.category)}</span>
                  {item.repliedVersion && <span className="pill">{item.repliedVersion}</span>}
                  {item.isMine && item.reply !== "" && !item.replySeen && (
                    <PressButton onClick={() => void markSeen(item.id)}>
                      <Check size={14} aria-hidden="true" /> {zh ? zh`標記已讀` : "Mark seen"}
                    </PressButton>
                  )}
                </div>
                {item.title && <strong>{item.title}</strong>}
                {item.description && <p className="qw-question">{item.description}</p>}
                {item.reply && <p className="qw-reply">{item.reply}</p>}
              </article>
            ))}
          </div>
        </div>
      ) : (
        <div className="bug-report-view">
          {userId ? (
            <>
              <form
                className="bug-report-form"
                onSubmit={(event) => {
                  event.preventDefault();
                  if (!busy && description.trim() !== "") void submitReport();
                }}
              >
                <select
                  value={category}
                  aria-label={zh ? zh`類別` : "Category"}
                  onChange={(event) => setCategory(event.target.value as ReportCategory)}
                >
                  {categories.map(([value, label]) => (
                    <option key={value} value={value}>
                      {label}
                    </option>
                  ))}
                </select>
                <input
                  maxLength={TITLE_LIMIT}
                  placeholder={zh ? zh`問題標題（選填）` : "Summary title (optional)"}
                  aria-label={zh ? zh`問題標題（選填）` : "Summary title (optional)"}
                  value={title}
                  onChange={(event) => setTitle(event.target.value)}
                />
                <textarea
                  rows={3}
                  placeholder={zh ? zh`描述遇到的狀況與重現步驟` : "Describe the issue and steps"}
                  aria-label={zh ? zh`描述遇到的狀況與重現步驟` : "Describe the issue and steps"}
                  value={description}
                  onChange={(event) => setDescription(event.target.value)}
                />
                <PressButton
                  type="submit"
                  className="button-primary cloud-primary"
                  disabled={busy || description.trim() === ""}
                >
                  <Send size={14} aria-hidden="true" /> {zh ? zh`送出回報` : "Submit"}
                </PressButton>
              </form>
              <div className="my-reports-list">
                {reports.map((report) => (
                  <article key={report.id} className="report-card">
                    <div className="cloud-actions">
                      <span className="pill">{categoryLabel(zh, report.category)}</span>
                      {statusLabel(zh, report.status) && (
                        <span className="pill">{statusLabel(zh, report.status)}</span>
                      )}
                      <PressButton onClick={() => void openThread(report.id)}>
                        {zh ? zh`追蹤` : "Thread"}
                      </PressButton>
                    </div>
                    <p className="qw-question">{report.description}</p>
                    {report.reply && <p className="qw-reply">{report.reply}</p>}
                    {thread?.id === report.id && (
                      <div className="report-followups">
                        {thread.items.map((item) => (
                          <p key={item.id}>
                            <strong>
                              {senderLabel(zh, item.senderRole)}
                              {zh ? "：" : ": "}
                            </strong>
                            {item.message}
                          </p>
                        ))}
                        <div className="cloud-actions">
                          <input
                            placeholder={zh ? zh`補充說明` : "Add follow-up"}
                            aria-label={zh ? zh`補充說明` : "Add follow-up"}
                            value={followup}
                            onChange={(event) => setFollowup(event.target.value)}
                          />
                          <PressButton
                            disabled={busy || followup.trim() === ""}
                            onClick={() => void sendFollowup()}
                          >
                            {zh ? zh`送出` : "Send"}
                          </PressButton>
                        </div>
                      </div>
                    )}
                  </article>
                ))}
              </div>
            </>
          ) : (
            <p className="cloud-muted">{signInHint}</p>
          )}
        </div>
      )}
      <p className="cloud-feedback" role="status">
        {notice}
      </p>
      <p className="cloud-error" role="alert">
        {error}
      </p>
    </section>
  );
}
