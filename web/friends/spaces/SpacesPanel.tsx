// The group and couple spaces: groups joined by invite code with a shared list, daily duties
// and countdowns; a couple space with its pairing, shared list, anniversaries, today's status
// and the miss-you button. Everything lives on the backend; the panel shows what it last read.
import { HeartHandshake, LogOut, Plus, RefreshCw, Trash2, Users } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type FormEvent, type ReactNode } from "react";
import { useRunner } from "../../account/panel/useRunner";
import { cloudText } from "../../cloud/cloudText";
import { coupleCalls, groupCalls, type SpaceCall } from "../../cloud/spaces/spaceCalls";
import {
  isPaired,
  normaliseSpaceCode,
  readCoupleState,
  readGroupState,
  type CoupleState,
  type GroupSpace,
  type SpaceEntry,
} from "../../cloud/spaces/spaceState";
import { DateField } from "../../shell/components/dateFields";
import { chineseTextTag } from "../../shell/localisation";
import { dayKey } from "../../tasks/dates";
import "./spacesPanel.css";

export type SpaceProcedure = (procedure: string, args: Record<string, unknown>) => Promise<unknown>;

export interface SpacesPanelProps {
  /** The signed-in user's id; null shows the sign-in card. */
  userId: string | null;
  /** The backend's procedures for the signed-in user (the cloud client's `cloudRpc`). */
  rpc: SpaceProcedure;
  locale: string;
  todayDone: number;
  todayTotal: number;
  /** The user's local day key; today by the computer's clock unless a test gives another. */
  today?: () => string;
  /** Asks before leaving a group or ending the pairing. */
  confirm?: (text: string) => boolean;
}

type Tab = "group" | "couple";

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export function SpacesPanel(props: SpacesPanelProps) {
  const { userId, rpc, locale } = props;
  const isZh = locale.startsWith("zh");
  const zh = chineseTextTag(locale);
  const t = (traditional: string, english: string) => (isZh ? traditional : english);
  const today = props.today ?? (() => dayKey(new Date()));
  const confirm = props.confirm ?? ((text: string) => window.confirm(text));
  const { busy, notice, error, run } = useRunner(locale);

  const [tab, setTab] = useState<Tab>("group");
  const [loading, setLoading] = useState(false);
  const [spaces, setSpaces] = useState<GroupSpace[]>([]);
  const [selectedId, setSelectedId] = useState<string | undefined>();
  const [couple, setCouple] = useState<CoupleState>(() => readCoupleState({}));
  const [inputs, setInputs] = useState<Record<string, string>>({ mood: "😊" });
  const mounted = useRef(true);

  const input = (name: string) => inputs[name] ?? "";
  const setInput = (name: string, value: string) =>
    setInputs((current) => ({ ...current, [name]: value }));
  const clear = (...names: string[]) =>
    setInputs((current) => ({ ...current, ...Object.fromEntries(names.map((n) => [n, ""])) }));

  const takeGroup = useCallback((answer: unknown) => {
    const next = readGroupState(answer).spaces;
    setSpaces(next);
    setSelectedId((current) =>
      next.some((space) => space.id === current) ? current : next[0]?.id,
    );
  }, []);

  const send = useCallback((call: SpaceCall) => rpc(call.procedure, call.args), [rpc]);

  const load = useCallback(async () => {
    setLoading(true);
    const [group, pair] = await Promise.allSettled([
      send(groupCalls.load()),
      send(coupleCalls.load()),
    ]);
    if (!mounted.current) return;
    if (group.status === "fulfilled") takeGroup(group.value);
    if (pair.status === "fulfilled") setCouple(readCoupleState(pair.value));
    setLoading(false);
  }, [send, takeGroup]);

  useEffect(() => {
    mounted.current = true;
    if (!userId) return;
    const timer = setTimeout(() => void load(), 0);
    return () => {
      mounted.current = false;
      clearTimeout(timer);
    };
  }, [userId, load]);

  // An action of either tab: a whole state in the answer is taken, anything else reloads both.
  const perform = (
    kind: Tab,
    call: () => SpaceCall,
    noticeText?: string,
    clearOnSuccess: string[] = [],
  ) =>
    void run(async () => {
      const answer = await send(call());
      if (!mounted.current) return;
      if (kind === "group" && isObject(answer) && "spaces" in answer) takeGroup(answer);
      else if (kind === "couple" && isObject(answer)) setCouple(readCoupleState(answer));
      else await load();
      if (clearOnSuccess.length > 0) clear(...clearOnSuccess);
    }, noticeText);

  const submit = (handler: () => void) => (event: FormEvent) => {
    event.preventDefault();
    handler();
  };

  if (!userId) {
    return (
      <section className="cloud-sync-card spaces-couple-panel">
        <h2>{t(zh`共同空間與情侶空間`, "Group & Couple Spaces")}</h2>
        <p className="cloud-muted">{t(zh`請登入後使用`, "Sign in required")}</p>
      </section>
    );
  }

  const selected = spaces.find((space) => space.id === selectedId);
  const blank = (name: string) => input(name).trim() === "";

  const entryRows = (
    items: SpaceEntry[],
    toggle: (item: SpaceEntry) => void,
    remove: (item: SpaceEntry) => void,
  ) => (
    <ul className="spaces-rows">
      {items.map((item) => (
        <li key={item.id} className="expense-row">
          <label className="spaces-check">
            <input type="checkbox" checked={item.done} onChange={() => toggle(item)} />
            <span>{item.title}</span>
          </label>
          <button
            type="button"
            className="spaces-icon-button"
            aria-label={`${t(zh`刪除`, "Delete")} ${item.title}`}
            onClick={() => remove(item)}
          >
            <Trash2 size={15} aria-hidden="true" />
          </button>
        </li>
      ))}
    </ul>
  );

  const addForm = (
    name: string,
    label: string,
    onAdd: () => void,
    dateName?: string,
    dateLabel?: string,
  ): ReactNode => (
    <form className="cloud-actions spaces-add" onSubmit={submit(onAdd)}>
      <input
        aria-label={label}
        placeholder={label}
        value={input(name)}
        maxLength={200}
        onChange={(event) => setInput(name, event.target.value)}
      />
      {dateName && (
        <DateField
          aria-label={dateLabel}
          locale={locale}
          value={input(dateName)}
          onChange={(day) => setInput(dateName, day)}
        />
      )}
      <button
        type="submit"
        aria-label={`${t(zh`新增`, "Add")} · ${label}`}
        disabled={busy || blank(name) || (dateName !== undefined && input(dateName) === "")}
      >
        <Plus size={15} aria-hidden="true" />
      </button>
    </form>
  );

  const datedRows = (
    events: { id: string; title: string; date: string }[],
    remove: (id: string) => void,
  ) => (
    <ul className="spaces-rows">
      {events.map((event) => (
        <li key={event.id} className="expense-row">
          <span>{`${event.title} · ${event.date}`}</span>
          <button
            type="button"
            className="spaces-icon-button"
            aria-label={`${t(zh`刪除`, "Delete")} ${event.title}`}
            onClick={() => remove(event.id)}
          >
            <Trash2 size={15} aria-hidden="true" />
          </button>
        </li>
      ))}
    </ul>
  );

  const groupTab = (
    <div className="group-space-view">
      <form
        className="cloud-actions"
        onSubmit={submit(() => {
          const name = input("groupName");
          perform("group", () => groupCalls.create(name), t(zh`已建立群組`, "Created"), [
            "groupName",
          ]);
        })}
      >
        <input
          aria-label={t(zh`新建群組名稱`, "New group name")}
          placeholder={t(zh`新建群組名稱`, "New group name")}
          value={input("groupName")}
          maxLength={60}
          onChange={(event) => setInput("groupName", event.target.value)}
        />
        <button type="submit" disabled={busy || blank("groupName")}>
          {t(zh`建立`, "Create")}
        </button>
      </form>
      <form
        className="cloud-actions"
        onSubmit={submit(() => {
          const code = input("groupCode");
          perform("group", () => groupCalls.join(code), t(zh`已送出加入申請`, "Join requested"), [
            "groupCode",
          ]);
        })}
      >
        <input
          aria-label={t(zh`輸入群組邀請碼`, "Group invite code")}
          placeholder={t(zh`輸入群組邀請碼`, "Group invite code")}
          value={input("groupCode")}
          onChange={(event) => setInput("groupCode", event.target.value)}
        />
        <button type="submit" disabled={busy || normaliseSpaceCode(input("groupCode")) === ""}>
          {t(zh`加入`, "Join")}
        </button>
      </form>
      {spaces.length > 0 && (
        <div className="space-selector" role="group">
          {spaces.map((space) => (
            <button
              key={space.id}
              type="button"
              className={space.id === selectedId ? "is-active" : undefined}
              aria-pressed={space.id === selectedId}
              onClick={() => setSelectedId(space.id)}
            >
              {`${space.emoji ?? "🏠"} ${space.name ?? "Space"}`}
            </button>
          ))}
        </div>
      )}
      {selected && (
        <div className="space-detail-box">
          <div className="cloud-actions spaces-title-row">
            <h3>{`${selected.name ?? "Space"} (${selected.memberIds.length})`}</h3>
            {selected.inviteCode ? (
              <span className="pill">{selected.inviteCode}</span>
            ) : (
              <button
                type="button"
                onClick={() => perform("group", () => groupCalls.invite(selected.id))}
              >
                {t(zh`產生邀請碼`, "Invite Code")}
              </button>
            )}
            <button
              type="button"
              className="spaces-icon-button"
              aria-label={t(zh`退出群組`, "Leave group")}
              onClick={() => {
                if (!confirm(t(zh`要離開這個群組嗎？`, "Leave this group?"))) return;
                perform(
                  "group",
                  () => groupCalls.leave(selected.id),
                  t(zh`已退出群組`, "Left group"),
                );
              }}
            >
              <LogOut size={15} aria-hidden="true" />
            </button>
          </div>
          <section className="space-subsection">
            <h4>{t(zh`共享清單`, "Shared List")}</h4>
            {addForm("groupItem", t(zh`新增清單項目`, "Add list item"), () => {
              const title = input("groupItem");
              perform("group", () => groupCalls.addItem(selected.id, title), undefined, [
                "groupItem",
              ]);
            })}
            {entryRows(
              selected.items,
              (item) => perform("group", () => groupCalls.toggleItem(item)),
              (item) => perform("group", () => groupCalls.deleteItem(item.id)),
            )}
          </section>
          <section className="space-subsection">
            <h4>{t(zh`值日輪值`, "Duties")}</h4>
            {addForm("chore", t(zh`新增家務 / 值日`, "New duty"), () => {
              const title = input("chore");
              perform(
                "group",
                () => groupCalls.addChore(selected.id, title, selected.memberIds, userId, today()),
                undefined,
                ["chore"],
              );
            })}
            <ul className="spaces-rows">
              {selected.chores.map((chore) => (
                <li key={chore.id} className="expense-row">
                  <span>{chore.title}</span>
                  <button
                    type="button"
                    onClick={() => perform("group", () => groupCalls.choreDone(chore.id, today()))}
                  >
                    {t(zh`完成`, "Done")}
                  </button>
                </li>
              ))}
            </ul>
          </section>
          <section className="space-subsection">
            <h4>{t(zh`群組倒數日`, "Countdowns")}</h4>
            {addForm(
              "countdown",
              t(zh`事件名稱`, "Title"),
              () => {
                const [title, date] = [input("countdown"), input("countdownDate")];
                perform(
                  "group",
                  () => groupCalls.addCountdown(selected.id, title, date),
                  undefined,
                  ["countdown", "countdownDate"],
                );
              },
              "countdownDate",
              t(zh`日期`, "Date"),
            )}
            {datedRows(selected.countdowns, (id) =>
              perform("group", () => groupCalls.deleteCountdown(selected.id, id)),
            )}
          </section>
        </div>
      )}
    </div>
  );

  const paired = isPaired(couple);
  const period = couple.partnerPeriod;
  const coupleTab = paired ? (
    <div className="couple-space-view couple-active-box">
      <div className="cloud-actions spaces-title-row">
        <h3>{`${t(zh`與 `, "With ")}${couple.partner?.displayName || "Partner"}`}</h3>
        <button
          type="button"
          className="cloud-primary"
          disabled={busy}
          onClick={() =>
            perform("couple", coupleCalls.missYou, t(zh`已傳送想你了`, "Miss-you sent"))
          }
        >
          {t(zh`想你了`, "Miss You")}
        </button>
        <button
          type="button"
          className="spaces-icon-button"
          aria-label={t(zh`解除配對`, "End pairing")}
          disabled={busy}
          onClick={() => {
            if (!confirm(t(zh`要解除配對嗎？`, "End the pairing?"))) return;
            perform("couple", coupleCalls.leave, t(zh`已解除配對`, "Left couple space"));
          }}
        >
          <LogOut size={15} aria-hidden="true" />
        </button>
      </div>
      <form
        className="cloud-actions"
        onSubmit={submit(() => {
          const mood = input("mood");
          perform("couple", () =>
            coupleCalls.publishStatus(today(), mood, props.todayDone, props.todayTotal, locale),
          );
        })}
      >
        <input
          className="spaces-mood"
          aria-label={t(zh`今日心情`, "Today's mood")}
          value={input("mood")}
          maxLength={8}
          onChange={(event) => setInput("mood", event.target.value)}
        />
        <button type="submit" disabled={busy}>
          {t(zh`更新今日狀態`, "Update Today Status")}
        </button>
      </form>
      {period && (period.enabled || period.since || period.next) && (
        <div className="partner-period-box">
          <h4>{t(zh`伴侶經期同步`, "Partner Cycle")}</h4>
          <p className="cloud-muted">
            {[period.phase, period.next].filter((part) => part).join(" · ")}
          </p>
        </div>
      )}
      <section className="space-subsection">
        <h4>{t(zh`共同紀念日`, "Anniversaries")}</h4>
        {addForm(
          "anniversary",
          t(zh`紀念日標題`, "Title"),
          () => {
            const [title, date] = [input("anniversary"), input("anniversaryDate")];
            perform("couple", () => coupleCalls.addAnniversary(title, date), undefined, [
              "anniversary",
              "anniversaryDate",
            ]);
          },
          "anniversaryDate",
          t(zh`日期`, "Date"),
        )}
        {datedRows(couple.anniversaries, (id) =>
          perform("couple", () => coupleCalls.deleteAnniversary(id)),
        )}
      </section>
      <section className="space-subsection">
        <h4>{t(zh`共同清單`, "Shared List")}</h4>
        {addForm("coupleItem", t(zh`新增願望 / 事項`, "Add couple item"), () => {
          const title = input("coupleItem");
          perform("couple", () => coupleCalls.addItem(title), undefined, ["coupleItem"]);
        })}
        {entryRows(
          couple.items,
          (item) => perform("couple", () => coupleCalls.toggleItem(item)),
          (item) => perform("couple", () => coupleCalls.deleteItem(item.id)),
        )}
      </section>
    </div>
  ) : (
    <div className="couple-space-view couple-pairing-box">
      <div className="cloud-actions">
        <button
          type="button"
          disabled={busy}
          onClick={() =>
            perform("couple", coupleCalls.invite, t(zh`已產生情侶邀請碼`, "Invite created"))
          }
        >
          {t(zh`建立情侶邀請碼`, "Create Invite")}
        </button>
        {couple.space?.inviteCode && <span className="pill">{couple.space.inviteCode}</span>}
      </div>
      <form
        className="cloud-actions"
        onSubmit={submit(() => {
          const code = input("coupleCode");
          perform("couple", () => coupleCalls.join(code), t(zh`已送出配對邀請`, "Pair requested"), [
            "coupleCode",
          ]);
        })}
      >
        <input
          aria-label={t(zh`輸入另一半的邀請碼`, "Partner invite code")}
          placeholder={t(zh`輸入另一半的邀請碼`, "Partner invite code")}
          value={input("coupleCode")}
          onChange={(event) => setInput("coupleCode", event.target.value)}
        />
        <button type="submit" disabled={busy || normaliseSpaceCode(input("coupleCode")) === ""}>
          {t(zh`配對`, "Pair")}
        </button>
      </form>
    </div>
  );

  return (
    <section className="cloud-sync-card spaces-couple-panel" aria-busy={busy || loading}>
      <div className="cloud-actions spaces-tab-row">
        <div className="feedback-tabs" role="tablist">
          <button
            type="button"
            role="tab"
            aria-selected={tab === "group"}
            className={tab === "group" ? "is-active" : undefined}
            onClick={() => setTab("group")}
          >
            <Users size={15} aria-hidden="true" />
            {`${t(zh`群組空間`, "Group Spaces")} (${spaces.length})`}
          </button>
          <button
            type="button"
            role="tab"
            aria-selected={tab === "couple"}
            className={tab === "couple" ? "is-active" : undefined}
            onClick={() => setTab("couple")}
          >
            <HeartHandshake size={15} aria-hidden="true" />
            {t(zh`情侶空間`, "Couple Space")}
          </button>
        </div>
        <button type="button" disabled={busy} onClick={() => void load()}>
          <RefreshCw size={15} aria-hidden="true" />
          {cloudText(locale, "refresh")}
        </button>
      </div>
      {tab === "group" ? groupTab : coupleTab}
      <p className="cloud-feedback" role="status">
        {notice}
      </p>
      <p className="cloud-error" role="alert">
        {error}
      </p>
    </section>
  );
}
