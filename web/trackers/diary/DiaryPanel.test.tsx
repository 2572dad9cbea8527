// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { render, type Rendered } from "../../shell/testing/render";
import type { DiaryJournal } from "./diaryJournal";
import { DiaryPanel } from "./DiaryPanel";

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

const now = () => new Date("2025-03-12T15:00:00");
const entry = (day: string, text: string) => ({
  dateKey: day,
  text,
  updatedAt: "2025-03-01T00:00:00Z",
});

// The stored journal lives outside the panel, as in the workspace store.
function mount(initial: DiaryJournal, confirm?: (message: string) => boolean) {
  let stored = initial;
  const host = {
    get journal() {
      return stored;
    },
    async show() {
      const props = { locale: "en", now, confirm, journal: stored, onUpdate: update };
      if (view) await view.rerender(<DiaryPanel {...props} />);
      else view = await render(<DiaryPanel {...props} />);
    },
    async replace(next: DiaryJournal) {
      stored = next;
      await host.show();
    },
  };
  const update = (change: (journal: DiaryJournal) => DiaryJournal) => {
    stored = change(stored);
    void host.show();
  };
  return host;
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
    await click("2025-03-01");
    expect(confirm).toHaveBeenCalledOnce();
    expect(textarea().value).toBe("unsaved");
    confirm.mockReturnValue(true);
    await click("2025-03-01");
    expect(textarea().value).toBe("earlier");
  });

  it("shows and enforces the length limit", async () => {
    await mount({ entries: {} }).show();
    expect(textarea().maxLength).toBe(100_000);
    expect(view!.container.querySelector(".diary-length")?.textContent).toBe("0 / 100,000");
  });
});
