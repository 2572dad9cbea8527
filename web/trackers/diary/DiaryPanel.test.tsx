// @vitest-environment jsdom
import { act, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { render, type Rendered } from "../../shell/testing/render";
import { DesktopCloudError } from "../../cloud/cloudError";
import type { PhotoAttachments, PhotoCloud } from "../photos/photoStore";
import type { DiaryJournal } from "./diaryJournal";
import { DiaryPanel } from "./DiaryPanel";

let view: Rendered | undefined;
afterEach(async () => {
  await act(async () => {});
  await view?.unmount();
  view = undefined;
  cloud = null;
  refuseLocal = false;
  kept.clear();
});

// The local attachment store, kept in memory.
const kept = new Map<string, Blob>();
let refuseLocal = false;
const attachments: PhotoAttachments = {
  async saveLocalAttachment(owner, folder, id, blob) {
    if (refuseLocal) throw new Error("disk full");
    kept.set(`${owner}/${folder}/${id}`, blob);
  },
  async readLocalAttachment(owner, folder, id) {
    const blob = kept.get(`${owner}/${folder}/${id}`);
    if (!blob) throw new Error("missing");
    return blob;
  },
};
let cloud: (PhotoCloud & { syncDiary?: () => Promise<void> }) | null = null;
URL.createObjectURL = (blob: Blob) => `blob:test/${blob.size}`;
URL.revokeObjectURL = () => {};

const now = () => new Date("2025-03-12T15:00:00");
const entry = (day: string, text: string) => ({
  dateKey: day,
  text,
  updatedAt: "2025-03-01T00:00:00Z",
});

// The stored journal lives outside the panel, as in the workspace store.
// The stored journal lives outside the panel, as in the workspace store: a host component
// holds it and hands the panel each stored version.
function mount(initial: DiaryJournal, confirm?: (message: string) => boolean) {
  let stored = initial;
  let setStored: (journal: DiaryJournal) => void = () => {};
  function Host() {
    const [journal, setJournal] = useState(stored);
    setStored = (next) => {
      stored = next;
      setJournal(next);
    };
    return (
      <DiaryPanel
        locale="en"
        now={now}
        confirm={confirm}
        journal={journal}
        onUpdate={(change) => setStored(change(stored))}
        owner="guest"
        userId={cloud ? "u1" : null}
        cloud={cloud}
        attachments={attachments}
      />
    );
  }
  return {
    get journal() {
      return stored;
    },
    async show() {
      view = await render(<Host />);
    },
    async replace(next: DiaryJournal) {
      await act(async () => setStored(next));
    },
  };
}

const textarea = () => view!.container.querySelector("textarea") as HTMLTextAreaElement;
async function type(text: string) {
  await act(async () => {
    const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!;
    setter.call(textarea(), text);
    textarea().dispatchEvent(new Event("input", { bubbles: true }));
  });
}
const click = (label: string) =>
  act(async () => {
    const button = [...view!.container.querySelectorAll("button")].find((item) =>
      item.textContent?.includes(label),
    );
    button!.click();
  });

describe("DiaryPanel", () => {
  it("saves the day as typed and keeps an entry added meanwhile elsewhere", async () => {
    const host = mount({ entries: {} });
    await host.show();
    await type("today's note");
    await host.replace({ entries: { "2025-03-01": entry("2025-03-01", "from sync") } });
    await click("Save");
    expect(Object.keys(host.journal.entries).sort()).toEqual(["2025-03-01", "2025-03-12"]);
    expect(host.journal.entries["2025-03-12"].text).toBe("today's note");
  });

  it("turns an empty save into a deletion that leaves the history", async () => {
    const host = mount({ entries: { "2025-03-12": entry("2025-03-12", "old") } });
    await host.show();
    await type("");
    await click("Save");
    expect(host.journal.entries["2025-03-12"].deletedAt).toBeDefined();
    expect(view!.container.querySelectorAll(".diary-history-row")).toHaveLength(0);
  });

  it("asks before leaving unsaved text and stays when the user declines", async () => {
    const confirm = vi.fn(() => false);
    const host = mount({ entries: { "2025-03-01": entry("2025-03-01", "earlier") } }, confirm);
    await host.show();
    await type("unsaved");
    await click("Mar 1, 2025");
    expect(confirm).toHaveBeenCalledOnce();
    expect(textarea().value).toBe("unsaved");
    confirm.mockReturnValue(true);
    await click("Mar 1, 2025");
    expect(textarea().value).toBe("earlier");
  });

  it("shows the length and refuses to save a text over the limit instead of cutting it", async () => {
    const host = mount({ entries: {} });
    await host.show();
    expect(view!.container.querySelector(".diary-length")?.textContent).toBe("0 / 100,000");
    await type("x".repeat(100_000));
    expect(view!.container.querySelector("[role=alert]")).toBeNull();
    await type("x".repeat(100_001));
    expect(textarea().value).toHaveLength(100_001);
    expect(view!.container.querySelector("[role=alert]")?.textContent).toContain("100,000");
    await click("Save");
    expect(host.journal.entries).toEqual({});
  });

  describe("photos", () => {
    const photo = (type: string, size = 10) =>
      new File([new Uint8Array(size)], "beach.png", { type });
    async function pick(file: File) {
      const input = view!.container.querySelector("input[type=file]") as HTMLInputElement;
      Object.defineProperty(input, "files", { value: [file], configurable: true });
      await act(async () => {
        input.dispatchEvent(new Event("change", { bubbles: true }));
      });
      await act(async () => {});
    }
    const alert = () => view!.container.querySelector("[role=alert]")?.textContent;

    it("keeps a photo added while signed out on this computer and shows it", async () => {
      const host = mount({ entries: {} });
      await host.show();
      await type("a day out");
      await pick(photo("image/png"));
      const day = host.journal.entries["2025-03-12"];
      expect(day.text).toBe("a day out");
      expect(day.photos).toHaveLength(1);
      const [ref] = day.photos!;
      expect(ref).toMatchObject({ fileName: "beach.png", mimeType: "image/png", sizeBytes: 10 });
      expect(ref.localUri).toBe(`desktop/guest/diary-photos/${ref.id}`);
      expect(ref.remoteUri).toBeUndefined();
      expect(kept.has(`guest/diary-photos/${ref.id}`)).toBe(true);
      await act(async () => {});
      expect(view!.container.querySelector(".diary-photo-card img")?.getAttribute("src")).toBe(
        "blob:test/10",
      );
    });

    it("uploads with a signed-in client and keeps nothing locally", async () => {
      const upload = vi.fn(async (path: string) => `https://files.example/${path}`);
      cloud = { uploadAccountAttachmentBlob: upload, signAccountAttachmentUrl: vi.fn() };
      const host = mount({ entries: {} });
      await host.show();
      await pick(photo("image/png"));
      const [ref] = host.journal.entries["2025-03-12"].photos!;
      expect(upload).toHaveBeenCalledWith(`u1/diary_${ref.id}.jpg`, expect.any(File), "image/png");
      expect(ref.remoteUri).toBe(`https://files.example/u1/diary_${ref.id}.jpg`);
      expect(ref.localUri).toBeUndefined();
      expect(kept.size).toBe(0);
    });

    it.each(["network", "timeout", "server"])(
      "keeps a photo on this computer, with its storage path, when the upload fails with %s",
      async (code) => {
        const upload = vi.fn(() => Promise.reject(new DesktopCloudError(code)));
        cloud = { uploadAccountAttachmentBlob: upload, signAccountAttachmentUrl: vi.fn() };
        const host = mount({ entries: {} });
        await host.show();
        await pick(photo("image/png"));
        expect(upload).toHaveBeenCalledOnce();
        const [ref] = host.journal.entries["2025-03-12"].photos!;
        expect(ref).toMatchObject({
          storagePath: `u1/diary_${ref.id}.jpg`,
          localUri: `desktop/guest/diary-photos/${ref.id}`,
        });
        expect(ref.remoteUri).toBeUndefined();
        expect(kept.get(`guest/diary-photos/${ref.id}`)?.size).toBe(10);
        expect(alert()).toBeUndefined();
      },
    );

    it("refuses a photo whose upload fails otherwise and keeps nothing", async () => {
      const upload = vi.fn(() => Promise.reject(new DesktopCloudError("auth", 401)));
      cloud = { uploadAccountAttachmentBlob: upload, signAccountAttachmentUrl: vi.fn() };
      const host = mount({ entries: {} });
      await host.show();
      await pick(photo("image/png"));
      expect(alert()).toBe("Sign-in failed. Check your credentials or sign in again.");
      expect(host.journal.entries).toEqual({});
      expect(kept.size).toBe(0);
    });

    it.each([
      ["a type that is not accepted", photo("image/gif"), false, "Only JPG/PNG/WebP up to 10MB"],
      ["a file over 10 MB", photo("image/jpeg", 10_485_761), false, "Only JPG/PNG/WebP up to 10MB"],
      ["bytes the local store refuses", photo("image/jpeg"), true, "could not be kept"],
    ])("refuses %s with a message and changes nothing", async (_, file, refuse, message) => {
      refuseLocal = refuse;
      const host = mount({ entries: {} });
      await host.show();
      await pick(file);
      expect(alert()).toContain(message);
      expect(host.journal.entries).toEqual({});
    });

    it("removing the last photo of an entry without text leaves a deletion", async () => {
      const host = mount({ entries: {} });
      await host.show();
      await pick(photo("image/webp"));
      expect(view!.container.querySelectorAll(".diary-history-row")).toHaveLength(1);
      await act(async () => {
        (view!.container.querySelector("[aria-label='Remove photo']") as HTMLElement).click();
      });
      expect(host.journal.entries["2025-03-12"].deletedAt).toBeDefined();
      expect(view!.container.querySelectorAll(".diary-history-row")).toHaveLength(0);
    });
  });
});

describe("the diary's own sync", () => {
  const status = () => view!.container.querySelector(".cloud-feedback")?.textContent;
  const failure = () => view!.container.querySelector(".cloud-error")?.textContent;

  it("drops the unsaved text for the stored one and says the diary is synced", async () => {
    const host = mount({ entries: { "2025-03-12": entry("2025-03-12", "old") } });
    cloud = {
      uploadAccountAttachmentBlob: vi.fn(),
      signAccountAttachmentUrl: vi.fn(),
      syncDiary: async () =>
        host.replace({ entries: { "2025-03-12": entry("2025-03-12", "from phone") } }),
    };
    await host.show();
    expect(view!.container.querySelector(".cloud-connect-icon")).not.toBeNull();
    await type("typed, not saved");
    await click("Sync");
    expect(textarea().value).toBe("from phone");
    expect(status()).toBe("Diary synced");
  });

  it.each([
    [new DesktopCloudError("network"), "Could not connect. Check your network and retry."],
    ["odd", "Sync failed"],
  ])("shows a failure (%s) as %s", async (thrown, text) => {
    cloud = {
      uploadAccountAttachmentBlob: vi.fn(),
      signAccountAttachmentUrl: vi.fn(),
      syncDiary: () => Promise.reject(thrown),
    };
    await mount({ entries: {} }).show();
    await click("Sync");
    expect(failure()).toBe(text);
  });

  it("offers no sync without a signed-in client", async () => {
    await mount({ entries: {} }).show();
    const labels = [...view!.container.querySelectorAll("button")].map((b) => b.textContent);
    expect(labels).not.toContain("Sync");
    expect(view!.container.querySelector(".cloud-connect-icon")).toBeNull();
  });
});
