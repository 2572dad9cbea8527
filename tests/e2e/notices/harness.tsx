// The notice banner in the real window, reading the notice manifest through the native
// fetch bridge from the test program's loopback server. The page runs one phase per start
// of the program and reports at its end with a `notify` call:
//   "dismiss": the notice shows as a banner; dismissing it hides it and stores its id;
//   "restart": the manifest is read again, and the dismissed notice stays hidden.
import { createRoot } from "react-dom/client";
import { until } from "../harnessPage";
import { invoke } from "../../../web/shell/bridge/native";
import { loadLocale } from "../../../web/shell/localisation";
import { DISMISSED_KEY } from "../../../web/app/notices/noticeManifest";
import { createNoticeStore } from "../../../web/app/notices/noticeStore";
import { RemoteNotice } from "../../../web/app/notices/RemoteNotice";
import { nativeFetch } from "../../../web/shell/nativeFetch";

const meta = (name: string) =>
  document.querySelector<HTMLMetaElement>(`meta[name="${name}"]`)?.content ?? "";

const store = createNoticeStore({
  url: meta("notice-url"),
  fetch: nativeFetch,
  platform: "linux",
  enabled: true,
});

const banner = () => document.querySelector<HTMLElement>(".desktop-remote-notice");
const report = (name: string, details: Record<string, unknown> = {}) =>
  invoke("notify", { title: "vellacor-e2e", body: JSON.stringify({ name, ...details }) });

async function run() {
  if (meta("phase") === "dismiss") {
    const shown = await until(banner, "the notice banner");
    const text = shown.querySelector(".desktop-remote-notice-text")?.textContent;
    shown.querySelector<HTMLButtonElement>('button[aria-label="Dismiss notice"]')!.click();
    await until(() => !banner(), "the banner to go");
    await report("dismissed", { text, stored: localStorage.getItem(DISMISSED_KEY) });
  } else {
    const notice = await until(() => store.getSnapshot().notice, "the notice manifest");
    // One more frame, so a banner would have been drawn.
    await new Promise((resolve) => requestAnimationFrame(resolve));
    await report("restarted", {
      id: notice.id,
      banner: banner() !== null,
      stored: localStorage.getItem(DISMISSED_KEY),
    });
  }
}

loadLocale("en")
  .then(() => {
    createRoot(document.getElementById("root")!).render(<RemoteNotice locale="en" store={store} />);
    return run();
  })
  .catch((error: unknown) => report("error", { message: String(error) }));
