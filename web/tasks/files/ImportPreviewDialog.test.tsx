// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { render, type Rendered } from "../../shell/testing/render";
import { createTask } from "../taskRecord";
import { ImportPreviewDialog } from "./ImportPreviewDialog";

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  document.body.innerHTML = "";
});

const tasks = Array.from({ length: 31 }, (_, index) => createTask({ title: `Task ${index + 1}` }));

describe("ImportPreviewDialog", () => {
  it("lists the first 30 titles, focuses Cancel and gives the focus back on close", async () => {
    const opener = document.createElement("button");
    document.body.append(opener);
    opener.focus();
    const onCancel = vi.fn();
    view = await render(
      <ImportPreviewDialog locale="en" tasks={tasks} onCancel={onCancel} onConfirm={() => {}} />,
    );
    const dialog = view.container.querySelector<HTMLElement>("[role=dialog]")!;
    expect(dialog.querySelector("h2")!.textContent).toBe("Import 31 tasks?");
    expect(dialog.querySelectorAll("li")).toHaveLength(30);
    expect(document.activeElement?.textContent).toBe("Cancel");
    await act(async () => {
      dialog.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    });
    expect(onCancel).toHaveBeenCalledTimes(1);
    await view.unmount();
    view = undefined;
    expect(document.activeElement).toBe(opener);
  });

  it("keeps Tab inside the dialog", async () => {
    view = await render(
      <ImportPreviewDialog locale="en" tasks={tasks} onCancel={() => {}} onConfirm={() => {}} />,
    );
    const dialog = view.container.querySelector<HTMLElement>("[role=dialog]")!;
    const buttons = dialog.querySelectorAll("button");
    buttons[1].focus();
    await act(async () => {
      dialog.dispatchEvent(new KeyboardEvent("keydown", { key: "Tab", bubbles: true }));
    });
    expect(document.activeElement).toBe(buttons[0]);
  });
});
