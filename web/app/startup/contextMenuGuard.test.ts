// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../shell/testing/fakeShell";
import { keepsNativeMenu } from "./contextMenuGuard";

function element(html: string): Element {
  const holder = document.createElement("div");
  holder.innerHTML = html;
  return holder.querySelector("[data-target]") ?? holder.firstElementChild!;
}

describe("context-menu guard", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.resetModules();
  });

  it.each([
    ["plain text", "<p data-target>Hello</p>", "", false],
    ["a selected word of plain text", "<p data-target>Hello</p>", "Hello", true],
    ["a blank selection", "<p data-target>Hello</p>", "  \n", false],
    ["a text field", '<input data-target type="text">', "", true],
    ["a field without a type", "<input data-target>", "", true],
    ["a field whose type is written in capitals", '<input data-target type="EMAIL">', "", true],
    ["a date field", '<input data-target type="date">', "", true],
    ["a read-only text field", '<input data-target type="text" readonly>', "", false],
    ["a disabled text field", '<input data-target type="search" disabled>', "", false],
    ["a check box", '<input data-target type="checkbox">', "", false],
    ["a range", '<input data-target type="range">', "", false],
    ["a text area", "<textarea data-target></textarea>", "", true],
    ["a read-only text area", "<textarea data-target readonly></textarea>", "", false],
    [
      "text inside an editable element",
      '<div contenteditable="true"><b data-target>x</b></div>',
      "",
      true,
    ],
    [
      "an element marked editable with an empty value",
      '<div data-target contenteditable="">x</div>',
      "",
      true,
    ],
    [
      "an element marked not editable",
      '<div data-target contenteditable="false">x</div>',
      "",
      false,
    ],
    ["a button", "<button data-target>Go</button>", "", false],
  ])("over %s: %s keeps the web view's menu = %s", (_, html, selection, expected) => {
    expect(keepsNativeMenu(element(html), selection)).toBe(expected);
  });

  it("counts a text node as its parent element", () => {
    const field = element('<div contenteditable="true">text</div>');
    expect(keepsNativeMenu(field.firstChild, "")).toBe(true);
  });

  it("suppresses the menu inside the desktop shell only", async () => {
    const menuOver = (target: Element) => {
      document.body.append(target);
      const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
      target.dispatchEvent(event);
      target.remove();
      return event.defaultPrevented;
    };
    // Outside the shell the browser keeps its menu everywhere.
    const outside = await import("./contextMenuGuard");
    const preview = document.implementation.createHTMLDocument();
    outside.installContextMenuGuard(preview);
    const paragraph = preview.createElement("p");
    preview.body.append(paragraph);
    const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    paragraph.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(false);

    vi.resetModules();
    installFakeShell();
    const inside = await import("./contextMenuGuard");
    inside.installContextMenuGuard();
    expect(menuOver(element("<p data-target>Hello</p>"))).toBe(true);
    expect(menuOver(element('<input data-target type="text">'))).toBe(false);
  });
});
