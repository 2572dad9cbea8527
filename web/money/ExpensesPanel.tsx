// The expenses page: one month of the money ledger with its totals and budget, the entry
// form, statement import, CSV export, recurring rules and a manual sync.
import { Wallet } from "lucide-react";
import { useMemo, useState, type ChangeEvent } from "react";
import { displayDay } from "../shell/display/values";
import { chineseTextTag } from "../shell/localisation";
import { dayKey } from "../tasks/dates";
import { guessMoneyCategory } from "./categoryGuess";
import { moneyCategoryName } from "./categoryLabels";
import {
  CURRENCY_CHOICES,
  CURRENCY_MODES,
  type CurrencyMode,
  formatAmountPlain,
  formatMoney,
  parseAmountMinor,
} from "./currency";
import {
  categoriesFor,
  deleteLedgerEntry,
  normalizeExpenseLedger,
  setCurrencyMode,
  setDefaultCurrency,
  setMonthlyBudget,
  upsertLedgerEntry,
  type ExpenseLedger,
  type MoneyDirection,
} from "./ledger";
import { exportLedgerCsv } from "./ledgerCsv";
import { budgetStatus, monthSummary } from "./ledgerSummary";
import { adoptSyncedLedger, runLedgerSyncPass, type ExpenseRowClient } from "./ledgerSync";
import {
  currentMonthKey,
  formEntry,
  monthRows,
  readBudget,
  withDueRecurring,
} from "./expensesModel";
import {
  newRecurringRuleId,
  normalizeRecurringRules,
  type RecurringFrequency,
  type RecurringMoneyRules,
} from "./recurringMoney";
import { STATEMENT_BYTE_LIMIT, importStatement } from "./statementImport";
import { addImportedCandidates } from "./statementLedger";
import "./expenses.css";
import { DateField, MonthStepper } from "../shell/components/dateFields";

export interface ExpensesPanelProps {
  cloud: ExpenseRowClient | null;
  locale: string;
  userId: string | null;
  cloudSyncEnabled?: boolean;
  /** The account's stored ledger as it is now. */
  ledger: unknown;
  /** The account's stored recurring rules document as it is now. */
  recurring: unknown;
  /** Applies a change to the stored ledger as it is when the change is written. */
  onLedgerChange: (change: (stored: unknown) => unknown) => void;
  onRecurringChange: (change: (stored: unknown) => unknown) => void;
}

function download(text: string, name: string) {
  const url = URL.createObjectURL(new Blob([text], { type: "text/csv;charset=utf-8" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

export function ExpensesPanel({
  cloud,
  locale,
  userId,
  cloudSyncEnabled = true,
  ledger: storedLedger,
  recurring: storedRecurring,
  onLedgerChange,
  onRecurringChange,
}: ExpensesPanelProps) {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  const text = (chinese: string, english: string) => (isZh ? chinese : english);
  const modeLabels: Record<string, string> = {
    separate: text(zh`各幣別分開`, "Each currency apart"),
    budgetOnly: text(zh`只換算預算`, "Convert for the budget"),
    all: text(zh`全部換算`, "Convert everything"),
  };
  const frequencyLabels: Record<string, string> = {
    monthly: text(zh`每月`, "Monthly"),
    weekly: text(zh`每週`, "Weekly"),
    yearly: text(zh`每年`, "Yearly"),
  };

  const [openedAt] = useState(() => new Date());
  const rules = useMemo(() => normalizeRecurringRules(storedRecurring), [storedRecurring]);
  const ledger = useMemo(
    () => withDueRecurring(normalizeExpenseLedger(storedLedger), rules, openedAt),
    [storedLedger, rules, openedAt],
  );
  const homeCurrency = ledger.defaultCurrency ?? "TWD";
  const currencyMode: CurrencyMode = ledger.currencyMode ?? "separate";
  const options = { currencyMode, exchangeRates: ledger.exchangeRates };

  const [month, setMonth] = useState(() => currentMonthKey(openedAt));
  const [direction, setDirection] = useState<MoneyDirection>("expense");
  const [category, setCategory] = useState("food");
  const [currency, setCurrency] = useState(homeCurrency);
  const [amount, setAmount] = useState("");
  const [title, setTitle] = useState("");
  const [day, setDay] = useState(() => dayKey(openedAt));
  const [budgetText, setBudgetText] = useState(() =>
    ledger.monthlyBudget
      ? formatAmountPlain(ledger.monthlyBudget.amountMinor, ledger.monthlyBudget.currency)
      : "",
  );
  const [recurringOpen, setRecurringOpen] = useState(false);
  const [ruleTitle, setRuleTitle] = useState("");
  const [ruleAmount, setRuleAmount] = useState("");
  const [ruleFrequency, setRuleFrequency] = useState<RecurringFrequency>("monthly");
  const [feedback, setFeedback] = useState("");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);

  // Every change is applied to the stored ledger as it is when written (with the due
  // recurring entries), never to a copy taken when the page opened.
  const change = (edit: (current: ExpenseLedger) => ExpenseLedger) =>
    onLedgerChange((stored) => {
      const base = withDueRecurring(normalizeExpenseLedger(stored), rules, openedAt);
      const next = edit(base);
      return next === base ? stored : next;
    });

  const summary = monthSummary(ledger.entries, month, homeCurrency, options);
  const rows = monthRows(ledger, month);
  const budget = budgetStatus(ledger.entries, month, ledger.monthlyBudget, options);
  const primary = summary.primaryCurrency;

  const addEntry = () => {
    const entry = formEntry(
      { direction, category, currency, amount, title, day },
      crypto.randomUUID(),
      new Date(),
    );
    if (!entry) {
      setError(text(zh`請輸入有效金額`, "Enter a valid amount"));
      return;
    }
    setError("");
    const now = new Date();
    change((current) => upsertLedgerEntry(current, entry, now));
    setAmount("");
    setTitle("");
    setFeedback(text(zh`已新增紀錄`, "Entry added"));
  };

  const typeTitle = (value: string) => {
    setTitle(value);
    if (!value.trim()) return;
    const guess = guessMoneyCategory(value, direction);
    if (guess.guessed) setCategory(guess.category);
  };

  const chooseDirection = (value: MoneyDirection) => {
    setDirection(value);
    setCategory(categoriesFor(value)[0]);
  };

  const saveBudget = () => {
    const next = readBudget(budgetText, homeCurrency);
    change((current) => setMonthlyBudget(current, next));
    setFeedback(text(zh`預算已更新`, "Budget updated"));
  };

  const exportCsv = () => {
    const csv = exportLedgerCsv(ledger.entries, month, {
      date: text(zh`日期`, "Date"),
      category: text(zh`分類`, "Category"),
      title: text(zh`標題`, "Title"),
      amount: text(zh`金額`, "Amount"),
      currency: text(zh`幣別`, "Currency"),
      note: text(zh`備註`, "Note"),
      categoryName: (key) => key,
    });
    download(csv, `vellacor-expenses-${month}.csv`);
  };

  const importFile = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = "";
    if (!file) return;
    if (file.size > STATEMENT_BYTE_LIMIT) {
      setError(text(zh`檔案需小於 1MB`, "File must be under 1MB"));
      return;
    }
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const result = importStatement(bytes, new Date());
      let added = 0;
      change((current) => {
        const imported = addImportedCandidates(
          current,
          result.source,
          result.candidates,
          homeCurrency,
        );
        added = imported.added;
        return imported.ledger;
      });
      setError("");
      setFeedback(
        isZh ? zh`已匯入 ${added} 筆（${result.source}）` : `Imported ${added} (${result.source})`,
      );
    } catch (failure) {
      setError(
        failure instanceof Error && failure.message
          ? failure.message
          : text(zh`匯入失敗`, "Import failed"),
      );
    }
  };

  const addRule = () => {
    const amountMinor = parseAmountMinor(ruleAmount, homeCurrency);
    const trimmed = ruleTitle.trim();
    if (!trimmed || amountMinor === null) return;
    const now = new Date();
    const guess = guessMoneyCategory(trimmed, "expense");
    const rule = {
      id: newRecurringRuleId(),
      title: trimmed,
      direction: "expense",
      amountMinor,
      currency: homeCurrency,
      category: guess.guessed ? guess.category : "housing",
      frequency: ruleFrequency,
      dayOfMonth: now.getDate(),
      dayOfWeek: now.getDay(),
      startDay: dayKey(now),
      enabled: true,
      updatedAt: now.toISOString(),
    };
    onRecurringChange((stored): RecurringMoneyRules => {
      const current = normalizeRecurringRules(stored);
      return normalizeRecurringRules({ ...current, rules: { ...current.rules, [rule.id]: rule } });
    });
    setRuleTitle("");
    setRuleAmount("");
  };

  const sync = async () => {
    if (!cloud || !userId || !cloudSyncEnabled) return;
    setBusy(true);
    setError("");
    try {
      const synced = await runLedgerSyncPass(ledger, cloud, userId);
      change((current) => adoptSyncedLedger(current, synced));
      setFeedback(text(zh`記帳已同步`, "Expenses synced"));
    } catch (failure) {
      setError(
        failure instanceof Error && failure.message
          ? failure.message
          : text(zh`同步失敗`, "Sync failed"),
      );
    } finally {
      setBusy(false);
    }
  };

  const categoryKeys = categoriesFor(direction);
  return (
    <section className="cloud-sync-card expenses-panel" aria-busy={busy}>
      <header className="cloud-sync-heading">
        <Wallet aria-hidden="true" size={18} />
        <div>
          <h1>{text(zh`記帳與預算`, "Expenses & Budgets")}</h1>
          <p className="expense-muted">
            {text(zh`支出`, "Out")} {formatMoney(summary.expenseTotal, primary, locale)} ·{" "}
            {text(zh`收入`, "In")} {formatMoney(summary.incomeTotal, primary, locale)}
          </p>
        </div>
        <div className="expense-actions">
          <MonthStepper
            aria-label={text(zh`月份`, "Month")}
            previousLabel={text(zh`上個月`, "Previous month")}
            nextLabel={text(zh`下個月`, "Next month")}
            locale={locale}
            value={month}
            onChange={setMonth}
          />
          {userId && cloud && (
            <button type="button" disabled={busy} onClick={() => void sync()}>
              {text(zh`同步`, "Sync")}
            </button>
          )}
        </div>
      </header>

      <div className="expense-budget-bar">
        <label>
          {text(zh`本位幣`, "Home currency")}
          <select
            value={homeCurrency}
            onChange={(event) =>
              change((current) => setDefaultCurrency(current, event.target.value))
            }
          >
            {CURRENCY_CHOICES.map((code) => (
              <option key={code}>{code}</option>
            ))}
          </select>
        </label>
        <label>
          {text(zh`換算方式`, "Rate mode")}
          <select
            value={currencyMode}
            onChange={(event) => change((current) => setCurrencyMode(current, event.target.value))}
          >
            {CURRENCY_MODES.map((mode) => (
              <option key={mode} value={mode}>
                {modeLabels[mode]}
              </option>
            ))}
          </select>
        </label>
        <input
          value={budgetText}
          inputMode="decimal"
          placeholder={text(zh`月預算`, "Monthly budget")}
          aria-label={text(zh`月預算`, "Monthly budget")}
          onChange={(event) => setBudgetText(event.target.value)}
        />
        <button type="button" onClick={saveBudget}>
          {text(zh`設預算`, "Set")}
        </button>
        {budget && (
          <span
            className={budget.over ? "expense-budget-ratio cloud-error" : "expense-budget-ratio"}
            data-over={budget.over || undefined}
          >
            <meter min={0} max={1} value={budget.ratio} />
            {Math.round(budget.ratio * 100)}%
          </span>
        )}
      </div>

      <form
        className="expense-entry-form"
        onSubmit={(event) => {
          event.preventDefault();
          addEntry();
        }}
      >
        <select
          aria-label={text(zh`收支`, "Direction")}
          value={direction}
          onChange={(event) => chooseDirection(event.target.value as MoneyDirection)}
        >
          <option value="expense">{text(zh`支出`, "Expense")}</option>
          <option value="income">{text(zh`收入`, "Income")}</option>
        </select>
        <select
          aria-label={text(zh`分類`, "Category")}
          value={category}
          onChange={(event) => setCategory(event.target.value)}
        >
          {categoryKeys.map((key) => (
            <option key={key} value={key}>
              {moneyCategoryName(key, locale)}
            </option>
          ))}
        </select>
        <select
          aria-label={text(zh`幣別`, "Currency")}
          value={currency}
          onChange={(event) => setCurrency(event.target.value)}
        >
          {CURRENCY_CHOICES.map((code) => (
            <option key={code}>{code}</option>
          ))}
        </select>
        <input
          value={amount}
          inputMode="decimal"
          placeholder={text(zh`金額`, "Amount")}
          aria-label={text(zh`金額`, "Amount")}
          onChange={(event) => setAmount(event.target.value)}
        />
        <input
          value={title}
          placeholder={text(zh`品項備註`, "Note")}
          aria-label={text(zh`品項備註`, "Note")}
          onChange={(event) => typeTitle(event.target.value)}
        />
        <DateField
          locale={locale}
          aria-label={text(zh`日期`, "Date")}
          value={day}
          onChange={(value) => value && setDay(value)}
        />
        <button type="submit" className="cloud-primary">
          {text(zh`記一筆`, "Add")}
        </button>
      </form>

      <div className="expense-actions">
        <button type="button" onClick={exportCsv}>
          {text(zh`匯出 CSV`, "Export CSV")}
        </button>
        <label className="import-file-btn">
          {text(zh`匯入帳單 (微信/支付寶/PayPal/CSV)`, "Import Statement")}
          <input
            type="file"
            accept=".csv,.txt"
            hidden
            onChange={(event) => void importFile(event)}
          />
        </label>
        <button
          type="button"
          aria-expanded={recurringOpen}
          onClick={() => setRecurringOpen(!recurringOpen)}
        >
          {isZh
            ? zh`週期記帳 (${Object.keys(rules.rules).length})`
            : `Recurring (${Object.keys(rules.rules).length})`}
        </button>
      </div>

      {recurringOpen && (
        <div className="recurring-expenses-box">
          <div className="expense-rule-form">
            <input
              value={ruleTitle}
              placeholder={text(zh`固定扣款名稱`, "Rule title")}
              aria-label={text(zh`固定扣款名稱`, "Rule title")}
              onChange={(event) => setRuleTitle(event.target.value)}
            />
            <input
              value={ruleAmount}
              inputMode="decimal"
              placeholder={text(zh`金額`, "Amount")}
              aria-label={text(zh`規則金額`, "Rule amount")}
              onChange={(event) => setRuleAmount(event.target.value)}
            />
            <select
              aria-label={text(zh`頻率`, "Frequency")}
              value={ruleFrequency}
              onChange={(event) => setRuleFrequency(event.target.value as RecurringFrequency)}
            >
              {(["monthly", "weekly", "yearly"] as const).map((frequency) => (
                <option key={frequency} value={frequency}>
                  {frequencyLabels[frequency]}
                </option>
              ))}
            </select>
            <button type="button" onClick={addRule}>
              {text(zh`新增規則`, "Add rule")}
            </button>
          </div>
          {Object.values(rules.rules).map((rule) => (
            <div className="expense-row" key={rule.id}>
              <span>
                {rule.title} · {frequencyLabels[rule.frequency] ?? rule.frequency}
              </span>
              <span>{formatMoney(rule.amountMinor, rule.currency, locale)}</span>
            </div>
          ))}
        </div>
      )}

      <ul className="expense-list">
        {rows.map((entry) => (
          <li className="expense-row" key={entry.id}>
            <span>
              {displayDay(entry.day, locale, { now: openedAt })} ·{" "}
              {moneyCategoryName(entry.category, locale)}
              {entry.title ? ` · ${entry.title}` : ""}
            </span>
            <span className={`expense-amount is-${entry.direction}`}>
              {entry.direction === "income" ? "+" : "-"}
              {formatMoney(entry.amountMinor, entry.currency, locale)}
            </span>
            <button
              type="button"
              onClick={() => {
                const now = new Date();
                change((current) => deleteLedgerEntry(current, entry.id, now));
              }}
            >
              {text(zh`刪除`, "Delete")}
            </button>
          </li>
        ))}
      </ul>

      {feedback && (
        <p className="cloud-feedback" role="status">
          {feedback}
        </p>
      )}
      {error && (
        <p className="cloud-error" role="alert">
          {error}
        </p>
      )}
    </section>
  );
}
