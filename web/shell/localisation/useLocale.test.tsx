// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { isLocaleReady, loadLocale, translate } from "./locales";
import { useLocale } from "./useLocale";
import { render } from "../testing/render";
import { act } from "react";

function Greeting({ locale }: { locale: string }) {
  const shown = useLocale(locale);
  return <p data-locale={shown}>{translate(shown, "common.close", "?")}</p>;
}

describe("useLocale", () => {
  it("keeps the previous language on screen until the new table has arrived", async () => {
    await loadLocale("en");
    const view = await render(<Greeting locale="en" />);
    const text = () => view.container.querySelector("p")!;
    expect(text().dataset.locale).toBe("en");
    expect(isLocaleReady("ja")).toBe(false);

    await view.rerender(<Greeting locale="ja" />);
    // The Japanese table is on its way: the view still speaks English.
    expect(text().dataset.locale).toBe("en");
    expect(text().textContent).toBe("Close");

    await act(() => loadLocale("ja"));
    expect(text().dataset.locale).toBe("ja");
    await view.unmount();
  });
});
