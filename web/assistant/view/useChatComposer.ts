// The compose side of the assistant page: the draft, the picked photo with its cached reading,
// sending one exchange, dictation and "Make tasks".
import { useEffect, useRef, useState } from "react";
import type { AssistantPhotoReading } from "../requests/aiCalls";
import { DesktopCloudError } from "../../cloud/cloudError";
import { cloudText } from "../../cloud/cloudText";
import { translate } from "../../shell/localisation";
import type { Task } from "../../tasks/taskTypes";
import type { WorkspaceStore } from "../../tasks/store/workspaceStore";
import type { ChatMessage } from "../../tasks/chatTypes";
import type { ChatTurnResult } from "../chatTurn/chatTurnResult";
import type { Thumbnail } from "../replies/photoEvidence";
import { photoHistory } from "../replies/requestHistory";
import { makeThumbnail } from "../replies/thumbnails";
import { replyToolActions, type ToolAction } from "../toolActions";
import type { StartVoiceSession, VoiceSession } from "../voiceCapture";
import type { AssistantCloud } from "./assistantCloud";
import {
  assistantMessage,
  checkPhoto,
  commitExchange,
  currentChat,
  draftAfterFailure,
  NEW_CHAT_ID,
  photoContent,
  userMessage,
} from "./exchange";
import { photoPlaceholder } from "./messageText";
import type { PageSession } from "./usePageSession";

export const RECORDING_LIMIT_MS = 60_000;

export interface PickedPhoto {
  file: File;
  /** The preview address; absent when none could be made. */
  preview?: string;
}

/** The user message shown while its request runs. */
export interface PendingMessage {
  chatId: string;
  id: string;
  text: string;
  preview?: string;
}

interface CachedReading {
  file: File;
  caption: string;
  history: string;
  locale: string;
  reading: AssistantPhotoReading;
  thumbnail: Thumbnail;
}

export interface ComposerOptions {
  cloud: AssistantCloud;
  store: WorkspaceStore;
  locale: string;
  session: PageSession;
  /** Signed in and consented: the model may be asked. */
  allowed: boolean;
  signedIn: boolean;
  startVoice: StartVoiceSession;
  /** Called with a stored reply's tool actions. */
  offerToolActions(actions: ToolAction[]): void;
}

export function useChatComposer(options: ComposerOptions) {
  const { cloud, store, session, startVoice } = options;
  const [draft, setDraftValue] = useState("");
  const [photo, setPhotoValue] = useState<PickedPhoto | null>(null);
  const [pending, setPendingValue] = useState<PendingMessage | null>(null);
  const [recording, setRecording] = useState(false);
  const [extracted, setExtracted] = useState<Task[] | null>(null);
  const latest = useRef(options);
  latest.current = options;
  const draftRef = useRef("");
  const photoRef = useRef<PickedPhoto | null>(null);
  const pendingRef = useRef<PendingMessage | null>(null);
  const reading = useRef<CachedReading | null>(null);
  const voice = useRef<VoiceSession | null>(null);
  const voiceTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const voiceGeneration = useRef(0);
  const chooser = useRef<{ owner: string; chatId: string } | null>(null);

  const setDraft = (change: (draft: string) => string) => {
    draftRef.current = change(draftRef.current);
    setDraftValue(draftRef.current);
  };
  const setPending = (next: PendingMessage | null) => {
    pendingRef.current = next;
    setPendingValue(next);
  };
  const setPhoto = (next: PickedPhoto | null) => {
    const previous = photoRef.current?.preview;
    if (previous && previous !== next?.preview) URL.revokeObjectURL(previous);
    photoRef.current = next;
    setPhotoValue(next);
    reading.current = null;
  };

  const chatId = () => currentChat(session.account().chats)?.id ?? NEW_CHAT_ID;
  const consented = () => session.account()?.aiConsent === true;

  const cancelVoice = () => {
    voiceGeneration.current += 1;
    voice.current?.cancel();
    voice.current = null;
    if (voiceTimer.current !== null) clearTimeout(voiceTimer.current);
    voiceTimer.current = null;
    setRecording(false);
  };

  useEffect(
    () => () => {
      cancelVoice();
      const preview = photoRef.current?.preview;
      if (preview) URL.revokeObjectURL(preview);
    },
    [],
  );

  const send = () => {
    const { locale, allowed } = latest.current;
    const text = draftRef.current.trim();
    const picked = photoRef.current;
    if ((!text && !picked) || session.runner.isRunning() || voice.current || !allowed) return;
    void session.runner.run(async (signal) => {
      const sentAt = new Date();
      const chat = currentChat(session.account().chats);
      const history = chat?.messages ?? [];
      const placeholder = photoPlaceholder(locale);
      const user: ChatMessage = userMessage(text || placeholder, sentAt);
      const sent = {
        chatId: chat?.id ?? NEW_CHAT_ID,
        existed: chat !== undefined,
        history,
        text,
        photo: picked !== null,
        titleText: text || placeholder,
      };
      setPending({ chatId: sent.chatId, id: user.id, text, preview: picked?.preview });
      setDraft(() => "");
      let committed = false;
      try {
        const reply = picked
          ? await photoReply(picked, text, history, user, signal)
          : await cloud.askAssistant(text, history, locale, signal);
        if (signal.aborted || !session.isCurrent()) return;
        const account = session.account();
        const answer = assistantMessage(
          reply,
          account.tasks,
          sentAt,
          store.getSnapshot().data.settings.assistantPermissions,
          locale,
        );
        session.replaceAccount(commitExchange(account, sent, user, answer, locale));
        committed = true;
        latest.current.offerToolActions(replyToolActions(reply));
        if (picked) setPhoto(null);
        if (!(await store.flush())) throw new DesktopCloudError("storage");
      } catch (failure) {
        if (!committed && !signal.aborted && session.isCurrent()) {
          setDraft((current) => draftAfterFailure(current, text));
        }
        throw failure;
      } finally {
        if (pendingRef.current?.id === user.id) setPending(null);
      }
    });
  };

  /** Reads the photo (or reuses the cached reading) and answers the reply it leads to. */
  const photoReply = async (
    picked: PickedPhoto,
    caption: string,
    history: ChatMessage[],
    user: ChatMessage,
    signal: AbortSignal,
  ): Promise<ChatTurnResult> => {
    const { locale } = latest.current;
    if (!consented()) throw new DesktopCloudError("consent");
    const historyText = JSON.stringify(photoHistory(history));
    let cached = reading.current;
    if (
      !cached ||
      cached.file !== picked.file ||
      cached.caption !== caption ||
      cached.history !== historyText ||
      cached.locale !== locale
    ) {
      const [result, thumbnail] = await Promise.all([
        cloud.readAssistantPhoto(picked.file, caption, history, locale, signal),
        makeThumbnail(picked.file),
      ]);
      cached = {
        file: picked.file,
        caption,
        history: historyText,
        locale,
        reading: result,
        thumbnail,
      };
      if (photoRef.current === picked) reading.current = cached;
    }
    const act = caption !== "" && cached.reading.needsAssistant;
    user.image = {
      ...cached.thumbnail,
      ...(caption ? { caption } : {}),
      ...(act ? { actionRequested: true } : {}),
    };
    user.content = photoContent(caption, cached.reading.evidence);
    return act
      ? cloud.askAssistant(caption, history, locale, signal, cached.reading.evidence)
      : { content: cached.reading.reply, actions: [] };
  };

  const stop = () => {
    const waiting = pendingRef.current;
    if (waiting) setDraft((current) => draftAfterFailure(current, waiting.text));
    setPending(null);
    cancelVoice();
    session.runner.abort();
  };

  const openChooser = (input: HTMLInputElement | null) => {
    chooser.current = { owner: session.owner, chatId: chatId() };
    input?.click();
  };

  const choosePhoto = (file: File | undefined) => {
    const remembered = chooser.current;
    chooser.current = null;
    if (
      !file ||
      !remembered ||
      remembered.chatId !== chatId() ||
      !session.isCurrent() ||
      session.runner.isRunning() ||
      voice.current ||
      !latest.current.allowed
    ) {
      return;
    }
    try {
      checkPhoto(file, draftRef.current);
    } catch (failure) {
      session.fail(failure);
      return;
    }
    let preview: string | undefined;
    try {
      preview = URL.createObjectURL(file);
    } catch {
      preview = undefined;
    }
    setPhoto({ file, preview });
  };

  const finishVoice = () => {
    const running = voice.current;
    if (!running) return;
    voice.current = null;
    if (voiceTimer.current !== null) clearTimeout(voiceTimer.current);
    voiceTimer.current = null;
    setRecording(false);
    void session.runner.run(async (signal) => {
      const text = await running.finish(signal);
      if (signal.aborted || !session.isCurrent()) return;
      setDraft((current) => (current ? `${current}\n${text}` : text));
    });
  };

  const toggleVoice = async () => {
    if (voice.current) {
      finishVoice();
      return;
    }
    if (session.runner.isRunning()) return;
    const generation = ++voiceGeneration.current;
    const { locale } = latest.current;
    if (!latest.current.signedIn) {
      session.setError({ text: cloudText(locale, "noLogin") });
      return;
    }
    if (!consented()) {
      session.setError({ text: cloudText(locale, "needConsent") });
      return;
    }
    session.setError(null);
    const wanted = () =>
      voiceGeneration.current === generation && session.isCurrent() && consented();
    let started: VoiceSession | null;
    try {
      started = await startVoice(locale, wanted, (audio, signal) =>
        cloud.transcribeVoice(audio, locale, { signal }),
      );
    } catch (failure) {
      if (wanted()) session.fail(failure);
      return;
    }
    if (!started) return;
    if (!wanted()) {
      started.cancel();
      return;
    }
    voice.current = started;
    setRecording(true);
    voiceTimer.current = setTimeout(finishVoice, RECORDING_LIMIT_MS);
  };

  const makeTasks = () => {
    const { locale, allowed } = latest.current;
    const text = draftRef.current;
    const picked = photoRef.current;
    if ((!text.trim() && !picked) || voice.current || !allowed) return;
    void session.runner.run(async (signal) => {
      const request = text.trim();
      const tasks = picked
        ? await cloud.extractPhoto(picked.file, locale, {
            signal,
            ...(request ? { request } : {}),
          })
        : await cloud.extractText(text, locale, { signal });
      if (signal.aborted || !session.isCurrent()) return;
      if (picked) setPhoto(null);
      if (tasks.length === 0) {
        session.setStatus(
          picked
            ? translate(locale, "photoAnalysis.noTasksFound", cloudText(locale, "emptyChat"))
            : translate(locale, "dorvoAssistant.status.empty", "Nothing to add was found"),
        );
      } else setExtracted(tasks);
    });
  };

  return {
    draft,
    setDraft: (text: string) => setDraft(() => text),
    photo,
    removePhoto: () => setPhoto(null),
    pending,
    recording,
    extracted,
    closeExtracted: () => setExtracted(null),
    send,
    stop,
    openChooser,
    choosePhoto,
    toggleVoice,
    makeTasks,
  };
}
