// The capture services the frame gives a new task's editor: availability from the sign-in
// and the account's AI consent, requests through the cloud client, and the settings page.
import { useMemo } from "react";
import { aiRequests, type AiRequests } from "../../assistant/requests/aiRequests";
import { startVoiceSession, type StartVoiceSession } from "../../assistant/voiceCapture";
import { cloudErrorText } from "../../cloud/cloudErrorText";
import { cloudText } from "../../cloud/cloudText";
import type { DesktopCloud } from "../../cloud/desktopCloud";
import { useFrame } from "../../frameContext/frameActions";
import { useFrameServices } from "../../frameContext/frameServices";
import type { WorkspaceStore } from "../store/workspaceStore";
import type { TaskCapture } from "./taskCapture";

export interface FrameCaptureServices {
  cloud: DesktopCloud;
  store: WorkspaceStore;
  locale: string;
  openSettings(): void;
  /** The page's voice capture (tests give their own). */
  startVoice?: StartVoiceSession;
  /** The assistant's requests through the cloud client (tests give their own). */
  requests?: AiRequests;
}

/**
 * The editor's capture through the frame's services: voice through the page's voice
 * capture (dictation, or a recording the cloud transcribes). The system's speech settings
 * are not offered: this desktop has no system speech recognition to configure.
 */
export function frameCapture(services: FrameCaptureServices): TaskCapture {
  const { cloud, store, locale } = services;
  const startVoice = services.startVoice ?? startVoiceSession;
  const requests = services.requests ?? aiRequests(cloud);
  const unavailable = () => {
    const { owner, accounts } = store.getSnapshot().data;
    if (owner === "guest" || cloud.getSnapshot().user === null) return cloudText(locale, "noLogin");
    if (accounts[owner]?.aiConsent !== true) return cloudText(locale, "needConsent");
    return "";
  };
  return {
    unavailable,
    errorText: (error) => cloudErrorText(locale, error),
    listen: (isCurrent) =>
      startVoice(locale, isCurrent, (audio, signal) =>
        requests.transcribeVoice(audio, locale, { signal }),
      ),
    extractText: (text, signal) => requests.extractText(text, locale, { signal }),
    extractPhoto: (image, signal) => requests.extractPhoto(image, locale, { signal }),
    openSettings: services.openSettings,
  };
}

/** The capture for the new-task editors of a task page inside the frame. */
export function useFrameCapture(locale: string): TaskCapture {
  const { cloud, store } = useFrameServices();
  const { showPage } = useFrame();
  return useMemo(
    () => frameCapture({ cloud, store, locale, openSettings: () => showPage("settings") }),
    [cloud, store, locale, showPage],
  );
}
