// The capture side of a new task's editor: the voice, photo and text requests with their
// state machine (idle → starting → recording → working → idle), the message they leave,
// and the list of proposals under review with the adding of the picked ones.
import { useEffect, useRef, useState, type RefObject } from "react";
import { speechErrorMessage, type SpeechSettingsPage } from "../../assistant/speechError";
import type { TaskCopy } from "../copy/buildTaskCopy";
import { isAbortError } from "../../shell/abortError";
import type { TaskDraft } from "../editor/taskDraft";
import type { Task } from "../taskTypes";
import { preparePicked } from "./capturedTask";
import { MAX_CAPTURE_TEXT, textCaptureEmpty, textCaptureLimit } from "./captureTexts";
import type { CaptureRecorder, TaskCapture } from "./taskCapture";

export type CaptureState = "idle" | "starting" | "recording" | "working";

export interface CaptureMessage {
  text: string;
  /** The system settings page that can help, for speech errors. */
  settings?: SpeechSettingsPage;
}

/** The longest a recording runs before it finishes by itself. */
export const RECORDING_LIMIT_MS = 60_000;

export interface CaptureSessionOptions {
  capture?: TaskCapture;
  copy: TaskCopy;
  locale: string;
  initialDraft?: TaskDraft;
  /** The editor's form as it is now. */
  formRef: RefObject<Task>;
  /** Marks the form as touched by the user (drafts). */
  markTouched(): void;
  /** Fills the form from a single proposal. */
  applyProposal(proposal: Task): void;
}

/** The review list restored from a draft: candidates, the picks among them, the source text. */
export function reviewFromDraft(draft: TaskDraft | undefined) {
  const candidates = draft?.candidates?.length ? draft.candidates : null;
  const ids = new Set(candidates?.map((candidate) => candidate.id));
  return {
    candidates,
    picked: new Set((draft?.pickedIds ?? []).filter((id) => ids.has(id))),
    sourceText: candidates ? draft?.sourceText : undefined,
  };
}

export function useCaptureSession(options: CaptureSessionOptions) {
  const { capture, copy, locale, formRef } = options;
  const [restored] = useState(() => reviewFromDraft(options.initialDraft));
  const [state, setStateValue] = useState<CaptureState>("idle");
  const [message, setMessage] = useState<CaptureMessage | null>(null);
  const [note, setNote] = useState(false);
  const [candidates, setCandidates] = useState<Task[] | null>(restored.candidates);
  const [picked, setPicked] = useState<ReadonlySet<string>>(restored.picked);
  const [sourceText, setSourceText] = useState<string | undefined>(restored.sourceText);
  const [expanded, setExpanded] = useState<string | null>(null);
  const [reviewSaving, setReviewSaving] = useState(false);

  const stateRef = useRef<CaptureState>("idle");
  const shown = useRef(true);
  const recorder = useRef<CaptureRecorder | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const controller = useRef<AbortController | null>(null);
  const counter = useRef(0);
  const latest = useRef(options);
  latest.current = options;

  const setState = (next: CaptureState) => {
    stateRef.current = next;
    setStateValue(next);
  };

  const clearTimer = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };

  // Stops whatever runs: a start still waiting is dropped when it resolves.
  const stopAll = () => {
    counter.current += 1;
    recorder.current?.cancel();
    recorder.current = null;
    clearTimer();
    controller.current?.abort();
    controller.current = null;
  };

  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
      stopAll();
    };
  }, []);

  const showError = (error: unknown) => {
    const speech = speechErrorMessage(error, copy, locale);
    if (speech) setMessage({ text: speech.message, settings: speech.settings });
    else setMessage({ text: latest.current.capture?.errorText(error) ?? "" });
  };

  const available = (): boolean => {
    const reason = capture?.unavailable() ?? "";
    if (reason === "") return true;
    setMessage({ text: reason });
    setNote(false);
    return false;
  };

  const applyResult = (proposals: Task[], source: string | undefined) => {
    if (proposals.length === 0) {
      setMessage({ text: textCaptureEmpty(locale, copy) });
    } else if (
      proposals.length === 1 &&
      (source === undefined || formRef.current?.title === source)
    ) {
      latest.current.applyProposal(proposals[0]);
      setNote(true);
    } else {
      setCandidates(proposals);
      setSourceText(source);
      setPicked(new Set(proposals.map((proposal) => proposal.id)));
      setExpanded(null);
    }
  };

  const runCapture = async (
    request: (signal: AbortSignal) => Promise<Task[]>,
    source: string | undefined,
  ) => {
    latest.current.markTouched();
    const own = new AbortController();
    controller.current = own;
    setState("working");
    setMessage(null);
    setNote(false);
    try {
      const proposals = await request(own.signal);
      if (!own.signal.aborted && shown.current) applyResult(proposals, source);
    } catch (error) {
      if (!own.signal.aborted && shown.current) showError(error);
    } finally {
      if (controller.current === own) {
        controller.current = null;
        if (shown.current) setState("idle");
      }
    }
  };

  const captureText = () => {
    const title = formRef.current?.title ?? "";
    if (!capture || stateRef.current !== "idle" || title.trim() === "" || !available()) return;
    if (title.length > MAX_CAPTURE_TEXT) {
      setMessage({ text: textCaptureLimit(locale) });
      setNote(false);
      return;
    }
    void runCapture((signal) => capture.extractText(title, signal), title);
  };

  const capturePhoto = (image: File) => {
    if (!capture || stateRef.current !== "idle") return;
    void runCapture((signal) => capture.extractPhoto(image, signal), undefined);
  };

  const finishRecording = () => {
    const running = recorder.current;
    const service = latest.current.capture;
    if (!running || !service) return;
    recorder.current = null;
    clearTimer();
    void runCapture(
      async (signal) => service.extractText(await running.finish(signal), signal),
      undefined,
    );
  };

  const startRecording = async () => {
    if (!capture || stateRef.current !== "idle" || !available()) return;
    latest.current.markTouched();
    const start = counter.current + 1;
    counter.current = start;
    setState("starting");
    setMessage(null);
    setNote(false);
    const current = () => shown.current && counter.current === start;
    let started: CaptureRecorder | null;
    try {
      started = await capture.listen(current);
    } catch (error) {
      if (current()) {
        setState("idle");
        showError(error);
      }
      return;
    }
    if (!current()) {
      started?.cancel();
      return;
    }
    if (!started) {
      setState("idle");
      return;
    }
    recorder.current = started;
    timer.current = setTimeout(finishRecording, RECORDING_LIMIT_MS);
    setState("recording");
  };

  /** The voice button: starts a recording, or finishes the one running. */
  const voice = () => {
    if (stateRef.current === "idle") void startRecording();
    else if (stateRef.current === "recording") finishRecording();
  };

  const cancel = () => {
    stopAll();
    setState("idle");
  };

  const closeReview = () => {
    setCandidates(null);
    setSourceText(undefined);
    setPicked(new Set());
    setExpanded(null);
  };

  const cancelReview = () => {
    closeReview();
    setMessage(null);
  };

  const togglePicked = (id: string) => {
    setPicked((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  };

  const changeCandidate = (candidate: Task) => {
    setCandidates(
      (current) => current?.map((item) => (item.id === candidate.id ? candidate : item)) ?? null,
    );
  };

  /**
   * Saves the picked candidates one by one. Each saved one leaves the list; a failure
   * keeps the rest listed and picked. Answers whether the editor is done: every candidate
   * was added and the title is still the text they were read from.
   */
  const addPicked = async (opened: Task, save: (task: Task) => Promise<void>) => {
    if (!candidates || reviewSaving) return false;
    const prepared = preparePicked(opened, candidates, picked, copy);
    if ("problem" in prepared) {
      setMessage({ text: prepared.problem });
      return false;
    }
    if (prepared.tasks.length === 0) return false;
    setReviewSaving(true);
    setMessage(null);
    let left = candidates;
    for (const [index, task] of prepared.tasks.entries()) {
      try {
        await save({ ...task, title: task.title.trim() });
      } catch (error) {
        if (shown.current) {
          setMessage(isAbortError(error) ? null : { text: copy.saveError });
          setReviewSaving(false);
        }
        return false;
      }
      left = left.filter((candidate) => candidate.id !== task.id);
      if (shown.current && index < prepared.tasks.length - 1) {
        const kept = new Set(left.map((candidate) => candidate.id));
        setCandidates(left);
        setPicked((current) => new Set([...current].filter((id) => kept.has(id))));
      }
    }
    if (!shown.current) return false;
    setReviewSaving(false);
    if (sourceText !== undefined && sourceText !== formRef.current?.title) {
      closeReview();
      return false;
    }
    return true;
  };

  return {
    state,
    busy: state !== "idle",
    message,
    note,
    candidates,
    picked,
    sourceText,
    expanded,
    reviewSaving,
    available,
    captureText,
    capturePhoto,
    voice,
    cancel,
    cancelReview,
    togglePicked,
    changeCandidate,
    setExpanded,
    addPicked,
    /** Takes a draft's review list (an adopted draft from elsewhere). */
    adoptReview(draft: TaskDraft) {
      const review = reviewFromDraft(draft);
      setCandidates(review.candidates);
      setPicked(review.picked);
      setSourceText(review.sourceText);
    },
  };
}

export type CaptureSession = ReturnType<typeof useCaptureSession>;
