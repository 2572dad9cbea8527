import { describe, expect, it, vi } from "vitest";
import { aiRequests } from "../../assistant/requests/aiRequests";
import { DesktopCloud } from "../../cloud/desktopCloud";
import { createWorkspaceStore } from "../store/workspaceStore";
import { createAccount, createWorkspace } from "../workspace";
import { frameCapture } from "./frameCapture";

function build(owner: string, signedIn: boolean, aiConsent?: boolean) {
  const workspace = createWorkspace("en");
  const store = createWorkspaceStore(
    {
      ...workspace,
      owner,
      accounts: { ...workspace.accounts, [owner]: { ...createAccount(), aiConsent } },
    },
    vi.fn(async () => {}),
  );
  const cloud = new DesktopCloud(store);
  const state = cloud.getSnapshot();
  vi.spyOn(cloud, "getSnapshot").mockReturnValue({
    ...state,
    user: signedIn ? ({ id: "u1" } as never) : null,
  });
  const requests = aiRequests(cloud);
  const openSettings = vi.fn();
  const startVoice = vi.fn(async () => null);
  return {
    capture: frameCapture({ cloud, store, locale: "en", openSettings, startVoice, requests }),
    requests,
    openSettings,
    startVoice,
  };
}

describe("the frame's capture", () => {
  it.each([
    ["guest", true, true, "Sign in to use Dorvo, voice and photo analysis."],
    ["supabase:u1", false, true, "Sign in to use Dorvo, voice and photo analysis."],
    ["supabase:u1", true, undefined, "Allow AI data processing in account settings first."],
    ["supabase:u1", true, true, ""],
  ])("owner %s, signed in %s, consent %s", (owner, signedIn, consent, text) => {
    expect(build(owner, signedIn, consent).capture.unavailable()).toBe(text);
  });

  it("asks the cloud client in the page's locale and never names a system's speech settings", async () => {
    const { capture, requests, openSettings } = build("guest", false);
    const extract = vi.spyOn(requests, "extractText");
    const signal = new AbortController().signal;
    await expect(capture.extractText("milk", signal)).rejects.toMatchObject({ code: "auth" });
    expect(extract).toHaveBeenCalledWith("milk", "en", { signal });
    expect(capture.errorText({ code: "format" })).toBe(
      "The analysis is incomplete. No tasks were added. Shorten the input and retry.",
    );
    capture.openSettings?.();
    expect(openSettings).toHaveBeenCalled();
    expect(capture.openSpeechSettings).toBeUndefined();
  });

  it("records through the page's voice capture and transcribes in the page's locale", async () => {
    const { capture, requests, startVoice } = build("supabase:u1", true, true);
    const transcribe = vi.spyOn(requests, "transcribeVoice").mockResolvedValue("milk" as never);
    const isCurrent = () => true;
    await expect(capture.listen(isCurrent)).resolves.toBeNull();
    expect(startVoice).toHaveBeenCalledWith("en", isCurrent, expect.any(Function));
    const [, , send] = startVoice.mock.calls[0] as unknown as [
      string,
      () => boolean,
      (audio: Blob, signal?: AbortSignal) => Promise<string>,
    ];
    const audio = new Blob(["wav"], { type: "audio/wav" });
    const signal = new AbortController().signal;
    await expect(send(audio, signal)).resolves.toBe("milk");
    expect(transcribe).toHaveBeenCalledWith(audio, "en", { signal });
  });
});
