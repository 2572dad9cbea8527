// The expenses page in the browser preview: totals and the budget bar, adding an entry, the
// CSV download, importing a statement, the size limit; light and dark screenshots in
// test-artifacts/browser/.
//
//   node --test tests/e2e/browser/        (after `npx vite build`)
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { ARTIFACTS, ROOT, seededPage, startBrowser } from "./preview.mjs";
import { storedWorkspace } from "./storedWorkspace.mjs";

const FIXTURES = path.join(ROOT, "web/money/fixtures");

let server;
let browser;
let preview;

before(async () => {
  preview = await startBrowser();
  ({ server, browser } = preview);
});

after(() => preview?.close());

function monthKey(date = new Date()) {
  return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}`;
}

async function openExpenses(theme = "light") {
  const month = monthKey();
  const ledger = {
    entries: {
      "0b8f6c1e-2d3a-4b5c-8d9e-0f1a2b3c4d5e": {
        id: "0b8f6c1e-2d3a-4b5c-8d9e-0f1a2b3c4d5e",
        day: `${month}-01`,
        direction: "income",
        amountMinor: 300000,
        currency: "USD",
        category: "salary",
        title: "Salary",
        source: "manual",
        createdAt: "2024-01-01T00:00:00.000Z",
        updatedAt: "2024-01-01T00:00:00.000Z",
      },
    },
    cleared: {},
    pending: {},
    cloud: null,
    defaultCurrency: "USD",
    monthlyBudget: { amountMinor: 100000, currency: "USD" },
  };
  const context = await browser.newContext({
    locale: "en-US",
    viewport: { width: 1100, height: 760 },
    colorScheme: theme,
    acceptDownloads: true,
  });
  const { page, errors } = await seededPage(
    context,
    storedWorkspace({ account: { expenseLedger: ledger }, settings: { theme } }),
  );
  await page.goto(server.url);
  await page.click('.sidebar-nav-button[data-page="expenses"]');
  await page.waitForSelector(".expenses-panel", { timeout: 15_000 });
  return { page, context, errors, month };
}

const totals = (page) => page.textContent(".expense-muted");

/** Steps the month chooser back to May 2024, as a person would. */
async function showMay2024(page) {
  while ((await page.textContent(".month-stepper-name")) !== "May 2024") {
    await page.click('button[aria-label="Previous month"]');
  }
}

test("the month's totals, budget and a new entry", async () => {
  const { page, context, errors } = await openExpenses();
  assert.equal(await totals(page), "Out $0.00 · In $3,000.00");
  assert.equal((await page.textContent(".expense-budget-ratio")).trim(), "0%");
  await page.fill('[aria-label="Amount"]', "250");
  await page.fill('[aria-label="Note"]', "Lunch");
  await page.click('button:text-is("Add")');
  assert.equal(await totals(page), "Out $250.00 · In $3,000.00");
  assert.equal((await page.textContent(".expense-budget-ratio")).trim(), "25%");
  const list = await page.textContent(".expense-list");
  assert.match(list, /Food · Lunch/);
  assert.doesNotMatch(list, /\d{4}-\d{2}-\d{2}/, "days read as the locale writes them");
  await page.screenshot({ path: path.join(ARTIFACTS, "expenses-light.png") });
  assert.deepEqual(errors, []);
  await context.close();
});

test("Export CSV downloads the month with a byte-order mark and CR LF lines", async () => {
  const { page, context, month } = await openExpenses();
  await page.fill('[aria-label="Amount"]', "12.5");
  await page.fill('[aria-label="Note"]', "=SUM(A1)");
  await page.click('button:text-is("Add")');
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.click('button:text-is("Export CSV")'),
  ]);
  assert.equal(download.suggestedFilename(), `vellacor-expenses-${month}.csv`);
  const bytes = fs.readFileSync(await download.path());
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
  const lines = bytes.toString("utf8").slice(1).split("\r\n");
  assert.equal(lines[0], "Date,Category,Title,Amount,Currency,Note");
  assert.ok(lines.includes(`${month}-01,salary,Salary,3000,USD,`));
  assert.ok(lines.some((line) => /^\d{4}-\d{2}-\d{2},food,'=SUM\(A1\),-12\.5,USD,$/.test(line)));
  assert.equal(lines.at(-1), "");
  await context.close();
});

test("importing a statement, twice, and a file over the limit", async () => {
  const { page, context } = await openExpenses("dark");
  const input = page.locator('input[type="file"]');
  await input.setInputFiles(path.join(FIXTURES, "alipay-gbk.csv"));
  await page.waitForSelector('.cloud-feedback:text-is("Imported 2 (alipay)")');
  await input.setInputFiles(path.join(FIXTURES, "alipay-gbk.csv"));
  await page.waitForSelector('.cloud-feedback:text-is("Imported 0 (alipay)")');
  await showMay2024(page);
  assert.equal(await page.locator(".expense-list .expense-row").count(), 2);
  await input.setInputFiles({
    name: "big.csv",
    mimeType: "text/csv",
    buffer: Buffer.alloc(1_048_577, 0x61),
  });
  await page.waitForSelector('.cloud-error:text-is("File must be under 1MB")');
  await page.click(".sidebar-nav-button[data-page=today]");
  await page.click(".sidebar-nav-button[data-page=expenses]");
  await page.waitForSelector(".expenses-panel");
  await page.screenshot({ path: path.join(ARTIFACTS, "expenses-dark.png") });
  await context.close();
});
