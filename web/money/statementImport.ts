// Turns a payment statement (WeChat Pay, Alipay, PayPal or a generic CSV export) into expense
// candidates: completed outgoing payments only, each with a guessed category.
import { readDayKey } from "../calendar/dayMath";
import { guessMoneyCategory } from "./categoryGuess";
import { currencyDigits, parseAmountMinor } from "./currency";
import { parseDelimited, STATEMENT_TEXT_LIMIT } from "./delimitedText";
import { EXPENSE_CATEGORIES } from "./ledger";
import { StatementImportError } from "./statementError";

export { StatementImportError } from "./statementError";

/** Largest statement file, in bytes as read from disk (or UTF-8 bytes of a given text). */
export const STATEMENT_BYTE_LIMIT = 1_048_576;
export const HEADER_SEARCH_ROWS = 100;
export const STATEMENT_ROW_LIMIT = 2_500;

export type StatementSource = "wechat" | "alipay" | "paypal" | "generic";

export interface ImportCandidate {
  day: string;
  minute?: number;
  initialVersionAt: string;
  title: string;
  direction: "expense";
  currency: string;
  amountMinor: number;
  category: string;
  source: "payment";
  /** The statement's transaction number, when it has a valid one. */
  transactionId?: string;
  /** The transaction number, or for rows without one "row:[...]:n". */
  key: string;
  note?: string;
}

export interface StatementImportResult {
  source: StatementSource;
  candidates: ImportCandidate[];
  skipped: number;
}

const WALLET_GROUPS = {
  time: ["交易时间", "交易時間", "付款时间", "付款時間"],
  paidAmount: ["实付金额", "實付金額", "实付金额元", "實付金額元"],
  paidCurrency: ["实付币种", "實付幣種", "付款币种", "付款幣種"],
  amount: ["金额元", "金額元", "金额", "金額"],
  currency: ["币种", "幣種", "currency"],
  inOut: ["收支", "收支类型", "收支類型"],
  transaction: [
    "交易单号",
    "交易單號",
    "交易订单号",
    "交易訂單號",
    "支付宝交易号",
    "支付寶交易號",
    "交易号",
    "交易號",
  ],
  type: ["交易类型", "交易類型", "交易分类", "交易分類"],
  status: ["当前状态", "當前狀態", "目前狀態", "交易状态", "交易狀態"],
  counterpart: ["交易对方", "交易對方", "商户名称", "商戶名稱"],
  goods: ["商品", "商品说明", "商品說明"],
} as const;

interface GenericColumns {
  day: string;
  category: string;
  title: string;
  amount: string;
  currency: string;
  note: string;
}

export const GENERIC_COLUMN_SETS: readonly GenericColumns[] = [
  {
    day: "date",
    category: "category",
    title: "title",
    amount: "amount",
    currency: "currency",
    note: "note",
  },
  { day: "日期", category: "分類", title: "名稱", amount: "金額", currency: "幣別", note: "備註" },
  { day: "日期", category: "分类", title: "名称", amount: "金额", currency: "币种", note: "备注" },
  { day: "日期", category: "類別", title: "項目", amount: "金額", currency: "貨幣", note: "備註" },
];

export const EXCLUDED_TRANSACTION_PATTERN =
  /退款|退款中|退货|退貨|转账|轉帳|轉賬|转入|轉入|转出|轉出|收款|红包|紅包|充值|儲值|储值|提现|提現|还款|還款|理财|理財|亲友代付|親友代付|rebate|refund|chargeback|top[ -]?up|withdrawal|transfer|reversal|currency conversion|balance funding/i;

export const SUCCESS_STATUS_PATTERN = /^(?:交易成功|支付成功|付款成功|已支付|已付款|交易完成)$/;

export const PAYPAL_EVENT_CODES = [
  "T0002",
  "T0003",
  "T0004",
  "T0006",
  "T0007",
  "T0008",
  "T0009",
  "T0010",
  "T0011",
  "T0012",
  "T0013",
  "T0018",
  "T0500",
  "T0501",
  "T0503",
  "T1000",
];

export const PAYPAL_PAYMENT_TYPES = [
  "express checkout payment",
  "standard web checkout payment",
  "website payment",
  "shopping cart payment",
  "mobile payment",
  "general paypal debit card transaction",
  "virtual paypal debit card transaction",
  "payment to merchant",
  "subscription payment",
  "preapproved payment from a user for a recurring bill",
  "ebay auction payment",
  "postage payment",
  "gift certificate payment (purchase)",
  "third-party auction payment",
  "virtual terminal payment",
  "donation payment",
  "pos payment",
  "billpay transaction",
];

export const ISO_CURRENCY_CODES = new Set(
  "AED AFN ALL AMD ANG AOA ARS AUD AWG AZN BAM BBD BDT BGN BHD BIF BMD BND BOB BRL BSD BTN BWP BYN BZD CAD CDF CHF CLP CNY COP CRC CUP CVE CZK DJF DKK DOP DZD EGP ERN ETB EUR FJD FKP GBP GEL GHS GIP GMD GNF GTQ GYD HKD HNL HTG HUF IDR ILS INR IQD IRR ISK JMD JOD JPY KES KGS KHR KMF KPW KRW KWD KYD KZT LAK LBP LKR LRD LSL LYD MAD MDL MGA MKD MMK MNT MOP MRU MUR MVR MWK MXN MYR MZN NAD NGN NIO NOK NPR NZD OMR PAB PEN PGK PHP PKR PLN PYG QAR RON RSD RUB RWF SAR SBD SCR SDG SEK SGD SHP SLE SOS SRD SSP STN SYP SZL THB TJS TMT TND TOP TRY TTD TWD TZS UAH UGX USD UYU UZS VES VND VUV WST XAF XCD XCG XOF XPF YER ZAR ZMW ZWG".split(
    " ",
  ),
);

export const ZONE_ABBREVIATIONS: Readonly<Record<string, number>> = {
  UTC: 0,
  GMT: 0,
  PST: -480,
  PDT: -420,
  MST: -420,
  MDT: -360,
  CST: -360,
  CDT: -300,
  EST: -300,
  EDT: -240,
  HKT: 480,
  SGT: 480,
  JST: 540,
  KST: 540,
  CET: 60,
  CEST: 120,
  AEST: 600,
  AEDT: 660,
  NZST: 720,
  NZDT: 780,
};

const WALLET_OFFSET_MINUTES = 480;

export function normalizeHeaderName(name: string): string {
  return name
    .normalize("NFKC")
    .toLowerCase()
    .replace(/[\s/_()]/g, "");
}

type StatementRecord = Record<string, string>;

export function firstCell(record: StatementRecord, ...names: readonly string[]): string {
  for (const name of names) {
    const value = record[name];
    if (value) return value;
  }
  return "";
}

export function statementCurrency(text: string): string | null {
  const code = text.trim().toUpperCase();
  return ISO_CURRENCY_CODES.has(code) ? code : null;
}

export function parseZoneOffset(text: string): number | null {
  const zone = text.trim().toUpperCase();
  if (zone === "Z") return 0;
  if (Object.hasOwn(ZONE_ABBREVIATIONS, zone)) return ZONE_ABBREVIATIONS[zone];
  const match = /^(?:UTC|GMT)?([+-])(\d{2}):?(\d{2})$/.exec(zone);
  if (!match) return null;
  const hours = Number(match[2]);
  const minutes = Number(match[3]);
  if (hours > 14 || (hours === 14 && minutes !== 0) || minutes >= 60) return null;
  return (match[1] === "-" ? -1 : 1) * (hours * 60 + minutes);
}

export interface StatementTime {
  day: string;
  minute?: number;
  initialVersionAt: string;
}

const TIME_PATTERN =
  /^(\d{4})([-/])(\d{1,2})\2(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?)?(?:\s?(Z|[+-]\d{2}:?\d{2}))?$/;

/** Reads a statement's date and time; without a written zone at the offset, else local time. */
export function parseStatementTime(
  text: string,
  now: Date,
  offsetMinutes?: number,
): StatementTime | null {
  const match = TIME_PATTERN.exec(text.trim());
  if (!match) return null;
  const [year, month, date] = [Number(match[1]), Number(match[3]), Number(match[4])];
  const hasTime = match[5] !== undefined;
  const hour = hasTime ? Number(match[5]) : 0;
  const minute = hasTime ? Number(match[6]) : 0;
  const second = match[7] ? Number(match[7]) : 0;
  const milli = match[8] ? Number(match[8].padEnd(3, "0")) : 0;
  const day = `${match[1]}-${String(month).padStart(2, "0")}-${String(date).padStart(2, "0")}`;
  if (year < 1900 || hour > 23 || minute > 59 || second > 59 || !readDayKey(day)) return null;
  let offset = offsetMinutes;
  if (match[9] !== undefined) {
    const written = parseZoneOffset(match[9]);
    if (written === null) return null;
    offset = written;
  }
  const instant =
    offset === undefined
      ? new Date(year, month - 1, date, hour, minute, second, milli).getTime()
      : Date.UTC(year, month - 1, date, hour, minute, second, milli) - offset * 60_000;
  if (!Number.isFinite(instant) || instant > now.getTime()) return null;
  const result: StatementTime = { day, initialVersionAt: new Date(instant).toISOString() };
  if (hasTime) result.minute = hour * 60 + minute;
  return result;
}

/** Reads a statement amount (thousands commas, or a decimal comma) in minor units. */
export function parseStatementAmount(text: string, currency: string): number | null {
  const value = text.normalize("NFKC").trim();
  const digits = currencyDigits(currency);
  if (digits === 3 && /^\d{1,3},\d{3}$/.test(value)) return null;
  const pointed = /^\d+(?:,\d{3})*(?:\.(\d+))?$/.exec(value);
  if (pointed) {
    // The written fraction counts as it stands: "12.300" has three digits, even in zeros.
    if ((pointed[1] ?? "").length > digits) return null;
    return parseAmountMinor(value, currency);
  }
  const decimalComma = /^(\d+(?:\.\d+)*),(\d{1,3})$/.exec(value);
  if (!decimalComma || decimalComma[2].length > digits) return null;
  return parseAmountMinor(`${decimalComma[1].replaceAll(".", "")}.${decimalComma[2]}`, currency);
}

export function cleanStatementTitle(text: string): string {
  const title = text
    .replace(/^'(?=[=+\-@])/, "")
    .replace(/\s+/g, " ")
    .trim();
  if (
    title === "" ||
    title === "/" ||
    /^https?:\//i.test(title) ||
    /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(title) ||
    /\d(?:[ -]?\d){11}/.test(title)
  )
    return "";
  return title.slice(0, 80);
}

export function cleanTransactionId(text: string): string | null {
  const id = text.replace(/^['`]/, "").trim();
  return /^[A-Za-z0-9][A-Za-z0-9_-]{5,79}$/.test(id) ? id : null;
}

type Schema =
  { source: "wechat" | "alipay" | "paypal" } | { source: "generic"; columns: GenericColumns };

function hasAny(names: ReadonlySet<string>, group: readonly string[]): boolean {
  return group.some((name) => names.has(name));
}

export function detectStatementSchema(header: readonly string[]): Schema | null {
  const names = new Set(header);
  const paypal = ["date", "time", "type", "status", "currency", "gross", "transactionid"];
  if (paypal.every((name) => names.has(name)) && (names.has("name") || names.has("itemtitle")))
    return { source: "paypal" };
  if (
    hasAny(names, WALLET_GROUPS.time) &&
    (hasAny(names, WALLET_GROUPS.paidAmount) || hasAny(names, WALLET_GROUPS.amount)) &&
    hasAny(names, WALLET_GROUPS.inOut) &&
    hasAny(names, WALLET_GROUPS.transaction)
  ) {
    if (
      hasAny(names, ["当前状态", "目前狀態", "當前狀態"]) &&
      hasAny(names, ["交易类型", "交易類型"])
    )
      return { source: "wechat" };
    if (hasAny(names, ["交易状态", "交易狀態"]) && hasAny(names, ["交易分类", "交易分類"]))
      return { source: "alipay" };
  }
  for (const columns of GENERIC_COLUMN_SETS) {
    if ([columns.day, columns.title, columns.amount, columns.currency].every((n) => names.has(n)))
      return { source: "generic", columns };
  }
  return null;
}

interface StatementTable {
  schema: Schema;
  header: string[];
  rows: string[][];
}

export function findStatementHeader(text: string): StatementTable {
  let lastFormat: StatementImportError | null = null;
  for (const delimiter of [",", "\t", ";"]) {
    if (!text.includes(delimiter)) continue;
    try {
      const rows = parseDelimited(text, delimiter);
      const limit = Math.min(HEADER_SEARCH_ROWS, rows.length);
      let found: StatementTable | null = null;
      for (let index = 0; index < limit && !found; index += 1) {
        const header = rows[index].map(normalizeHeaderName);
        const schema = detectStatementSchema(header);
        if (schema) found = { schema, header, rows: rows.slice(index + 1) };
      }
      if (!found) throw new StatementImportError("format");
      const named = found.header.filter((name) => name !== "");
      if (new Set(named).size !== named.length) throw new StatementImportError("format");
      if (found.rows.length > STATEMENT_ROW_LIMIT) throw new StatementImportError("tooLarge");
      return found;
    } catch (error) {
      if (!(error instanceof StatementImportError) || error.code !== "format") throw error;
      lastFormat = error;
    }
  }
  throw lastFormat ?? new StatementImportError("format");
}

function paymentCandidate(
  time: StatementTime,
  title: string,
  currency: string,
  amountMinor: number,
  transactionId: string | null,
): Omit<ImportCandidate, "key"> {
  const candidate: Omit<ImportCandidate, "key"> = {
    day: time.day,
    initialVersionAt: time.initialVersionAt,
    title,
    direction: "expense",
    currency,
    amountMinor,
    category: guessMoneyCategory(title, "expense").category,
    source: "payment",
  };
  if (time.minute !== undefined) candidate.minute = time.minute;
  if (transactionId) candidate.transactionId = transactionId;
  return candidate;
}

function presentColumns(header: ReadonlySet<string>, group: readonly string[]): string[] {
  return group.filter((name) => header.has(name));
}

function walletAmount(
  record: StatementRecord,
  header: ReadonlySet<string>,
): { currency: string; amountMinor: number } | null {
  const paidColumn = presentColumns(header, WALLET_GROUPS.paidAmount)[0];
  const column = paidColumn ?? presentColumns(header, WALLET_GROUPS.amount)[0];
  if (!column) return null;
  let cell = (record[column] ?? "").normalize("NFKC").trim();
  const currencyColumns = presentColumns(
    header,
    paidColumn ? WALLET_GROUPS.paidCurrency : WALLET_GROUPS.currency,
  );
  const codes: string[] = [];
  for (const name of currencyColumns) {
    const value = record[name] ?? "";
    if (value === "") continue;
    const code = statementCurrency(value);
    if (!code) return null;
    codes.push(code);
  }
  if (codes.some((code) => code !== codes[0])) return null;
  const yuan = column.endsWith("元") || /^(?:¥|(?:CNY|RMB)\s)/i.test(cell) || /元$/.test(cell);
  if (paidColumn && currencyColumns.length === 0 && !yuan) return null;
  if (!paidColumn && presentColumns(header, WALLET_GROUPS.paidCurrency).length > 0) return null;
  const currency = codes[0] ?? "CNY";
  if (yuan && currency !== "CNY") return null;
  if (currency === "CNY") cell = cell.replace(/^(?:¥|CNY|RMB)\s*/i, "").replace(/\s*元$/, "");
  const amountMinor = parseStatementAmount(cell, currency);
  return amountMinor === null ? null : { currency, amountMinor };
}

function walletRow(
  record: StatementRecord,
  header: ReadonlySet<string>,
  source: "wechat" | "alipay",
  now: Date,
): Omit<ImportCandidate, "key"> | null {
  const type = firstCell(record, ...WALLET_GROUPS.type);
  if (!type || EXCLUDED_TRANSACTION_PATTERN.test(type)) return null;
  if (!SUCCESS_STATUS_PATTERN.test(firstCell(record, ...WALLET_GROUPS.status))) return null;
  const inOut = firstCell(record, ...WALLET_GROUPS.inOut);
  if (inOut !== "支出" && inOut !== "付款") return null;
  const amount = walletAmount(record, header);
  if (!amount) return null;
  const transactionId = cleanTransactionId(firstCell(record, ...WALLET_GROUPS.transaction));
  if (!transactionId) return null;
  const time = parseStatementTime(
    firstCell(record, ...WALLET_GROUPS.time),
    now,
    WALLET_OFFSET_MINUTES,
  );
  if (!time || time.minute === undefined) return null;
  const title =
    cleanStatementTitle(firstCell(record, ...WALLET_GROUPS.counterpart)) ||
    cleanStatementTitle(firstCell(record, ...WALLET_GROUPS.goods)) ||
    (source === "wechat" ? "WeChat Pay" : "Alipay");
  return paymentCandidate(time, title, amount.currency, amount.amountMinor, transactionId);
}

type DayOrder = "dayFirst" | "monthFirst" | null;

const SHORT_DATE = /^(\d{1,2})[./-](\d{1,2})[./-](\d{4})$/;

export function guessDayOrder(header: readonly string[], rows: readonly string[][]): DayOrder {
  const column = header.indexOf("date");
  let dayFirst = false;
  let monthFirst = false;
  for (const row of rows) {
    if (row.length !== header.length || column < 0) continue;
    const match = SHORT_DATE.exec(row[column]);
    if (!match) continue;
    const [first, second] = [Number(match[1]), Number(match[2])];
    if (first >= 13 && first <= 31 && second >= 1 && second <= 12) dayFirst = true;
    if (second >= 13 && second <= 31 && first >= 1 && first <= 12) monthFirst = true;
  }
  return dayFirst === monthFirst ? null : dayFirst ? "dayFirst" : "monthFirst";
}

function paypalRowTime(record: StatementRecord, order: DayOrder, now: Date): StatementTime | null {
  const time = record.time ?? "";
  const offset = parseZoneOffset(record.timezone ?? "");
  if (!time || offset === null) return null;
  let date = record.date ?? "";
  const short = SHORT_DATE.exec(date);
  if (short) {
    const [first, second] = [Number(short[1]), Number(short[2])];
    const rowOrder: DayOrder =
      first > 12 ? "dayFirst" : second > 12 || first === second ? "monthFirst" : order;
    if (!rowOrder) return null;
    const [day, month] = rowOrder === "dayFirst" ? [first, second] : [second, first];
    date = `${short[3]}-${month}-${day}`;
  }
  return parseStatementTime(`${date} ${time}`, now, offset);
}

function leadingMinus(text: string): string | null {
  const value = text.normalize("NFKC").trim();
  return /^[-−]/.test(value) ? value.slice(1).trim() : null;
}

function paypalRow(
  record: StatementRecord,
  order: DayOrder,
  now: Date,
): Omit<ImportCandidate, "key"> | null {
  const gross = leadingMinus(record.gross ?? "");
  if (gross === null || (record.status ?? "").toLowerCase() !== "completed") return null;
  const type = (record.type ?? "").toLowerCase();
  if (EXCLUDED_TRANSACTION_PATTERN.test(type)) return null;
  const eventCode = record.transactioneventcode ?? "";
  if (
    eventCode
      ? !PAYPAL_EVENT_CODES.includes(eventCode.toUpperCase())
      : !PAYPAL_PAYMENT_TYPES.includes(type)
  )
    return null;
  const time = paypalRowTime(record, order, now);
  const currency = statementCurrency(record.currency ?? "");
  const transactionId = cleanTransactionId(record.transactionid ?? "");
  if (!time || !currency || !transactionId) return null;
  const amountMinor = parseStatementAmount(gross, currency);
  if (amountMinor === null) return null;
  const title =
    cleanStatementTitle(record.itemtitle ?? "") ||
    cleanStatementTitle(record.name ?? "") ||
    "PayPal";
  return paymentCandidate(time, title, currency, amountMinor, transactionId);
}

function genericRow(
  record: StatementRecord,
  columns: GenericColumns,
  now: Date,
): Omit<ImportCandidate, "key"> | null {
  const amountText = leadingMinus(record[columns.amount] ?? "");
  const title = cleanStatementTitle(record[columns.title] ?? "");
  const category = record[columns.category] ?? "";
  if (amountText === null || !title) return null;
  if (
    EXCLUDED_TRANSACTION_PATTERN.test(category) ||
    EXCLUDED_TRANSACTION_PATTERN.test(record.type ?? "")
  )
    return null;
  const status = record.status;
  if (status && !/^(?:completed|paid|success)$/i.test(status)) return null;
  const currency = statementCurrency(record[columns.currency] ?? "");
  const time = parseStatementTime(record[columns.day] ?? "", now);
  if (!currency || !time) return null;
  const amountMinor = parseStatementAmount(amountText, currency);
  if (amountMinor === null) return null;
  const transactionId =
    cleanTransactionId(record.transactionid ?? "") ?? cleanTransactionId(record.id ?? "");
  const candidate = paymentCandidate(time, title, currency, amountMinor, transactionId);
  if ((EXPENSE_CATEGORIES as readonly string[]).includes(category)) candidate.category = category;
  const note = (record[columns.note] ?? "").replace(/^'(?=[=+\-@])/, "").slice(0, 500);
  if (note) candidate.note = note;
  return candidate;
}

function utf8Length(text: string): number {
  let bytes = 0;
  for (let index = 0; index < text.length; index += 1) {
    const unit = text.charCodeAt(index);
    if (unit < 0x80) bytes += 1;
    else if (unit < 0x800) bytes += 2;
    else if (unit >= 0xd800 && unit <= 0xdbff) {
      bytes += 4;
      index += 1;
    } else bytes += 3;
  }
  return bytes;
}

/** Decodes a statement file: UTF-8, else GB18030 (older wallet exports are GBK). */
export function decodeStatement(bytes: Uint8Array): string {
  for (const encoding of ["utf-8", "gb18030"]) {
    try {
      return new TextDecoder(encoding, { fatal: true }).decode(bytes);
    } catch {
      // try the next encoding
    }
  }
  throw new StatementImportError("encoding");
}

/** Reads a statement given as the file's bytes or as text. Throws StatementImportError. */
export function importStatement(
  input: string | Uint8Array,
  now: Date = new Date(),
): StatementImportResult {
  const size = typeof input === "string" ? utf8Length(input) : input.byteLength;
  if (size > STATEMENT_BYTE_LIMIT) throw new StatementImportError("tooLarge");
  let text = typeof input === "string" ? input : decodeStatement(input);
  if (text.length > STATEMENT_TEXT_LIMIT) throw new StatementImportError("tooLarge");
  if (text.startsWith("\uFEFF")) text = text.slice(1);
  const { schema, header, rows } = findStatementHeader(text);
  const headerNames = new Set(header.filter((name) => name !== ""));
  const order = schema.source === "paypal" ? guessDayOrder(header, rows) : null;
  const candidates: ImportCandidate[] = [];
  const rowCounts = new Map<string, number>();
  let skipped = 0;
  for (const row of rows) {
    if (row.length !== header.length) {
      skipped += 1;
      continue;
    }
    const record: StatementRecord = {};
    header.forEach((name, index) => {
      if (name) record[name] = row[index];
    });
    const read =
      schema.source === "paypal"
        ? paypalRow(record, order, now)
        : schema.source === "generic"
          ? genericRow(record, schema.columns, now)
          : walletRow(record, headerNames, schema.source, now);
    if (!read) {
      skipped += 1;
      continue;
    }
    let key = read.transactionId;
    if (!key) {
      const base = `row:${JSON.stringify([read.day, read.minute ?? null, read.currency, read.amountMinor, read.title])}`;
      const count = (rowCounts.get(base) ?? 0) + 1;
      rowCounts.set(base, count);
      key = `${base}:${count}`;
    }
    candidates.push({ ...read, key });
  }
  return { source: schema.source, candidates, skipped };
}
