// The capture services the frame gives a new task's editor: availability from the sign-in
// and the account's AI consent, requests through the cloud client, and the settings page.
import { useMemo } from "react";
import { DesktopCloudError } from "../../cloud/cloudError";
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
}

/**
 * The editor's capture through the frame's services. The system's speech settings are not
 * offered: this desktop has no system speech recognition to configure.
 */
export function frameCapture(services: FrameCaptureServices): TaskCapture {
  const { cloud, store, locale } = services;
  const unavailable = () => {
    const { owner, accounts } = store.getSnapshot().data;
    if (owner === "guest" || cloud.getSnapshot().user === null) return cloudText(locale, "noLogin");
    if (accounts[owner]?.aiConsent !== true) return cloudText(locale, "needConsent");
    return "";
  };
  return {
    unavailable,
    errorText: (error) => cloudErrorText(locale, error),
    // Recording needs the cloud transcription, which refuses every request while nobody
    // can sign in; the microphone is not opened for a recording that cannot be used.
    listen: async (isCurrent) => {
      if (!isCurrent()) return null;
      throw new DesktopCloudError("auth");
    },
    extractText: (text, signal) => cloud.extractText(text, locale, { signal }),
    extractPhoto: (image, signal) => cloud.extractPhoto(image, locale, { signal }),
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
