// The procedures behind the group and couple spaces and the arguments each action sends.
// `today` is the user's local day key, the day the rest of the planner calls today.
import { normaliseSpaceCode, type SpaceEntry } from "./spaceState";

export interface SpaceCall {
  procedure: string;
  args: Record<string, unknown>;
}

const call = (procedure: string, args: Record<string, unknown> = {}): SpaceCall => ({
  procedure,
  args,
});

const newId = () => crypto.randomUUID();

export const groupCalls = {
  load: () => call("group_get_state"),
  create: (name: string) =>
    call("group_create_space", { p_kind: "family", p_name: name.trim(), p_emoji: "🏠" }),
  join: (code: string) => call("group_request_join", { p_code: normaliseSpaceCode(code) }),
  invite: (space: string) => call("group_create_invite", { p_space: space }),
  leave: (space: string) => call("group_leave", { p_space: space }),
  addItem: (space: string, title: string) =>
    call("group_add_items", { p_space: space, p_titles: [title.trim()] }),
  toggleItem: (item: SpaceEntry) =>
    call("group_update_item", { p_id: item.id, p_patch: { done: !item.done } }),
  deleteItem: (id: string) => call("group_delete_item", { p_id: id }),
  addChore: (space: string, title: string, memberIds: string[], me: string, today: string) =>
    call("group_upsert_chore", {
      p_space: space,
      p_id: newId(),
      p_title: title.trim(),
      p_member_ids: memberIds.length > 0 ? memberIds : [me],
      p_cadence: "daily",
      p_weekday: null,
      p_anchor_day: today,
    }),
  choreDone: (id: string, today: string) =>
    call("group_set_chore_done", { p_id: id, p_period: today, p_done: true }),
  addCountdown: (space: string, title: string, date: string) =>
    call("group_upsert_countdown", {
      p_space: space,
      p_id: newId(),
      p_payload: {
        title: title.trim(),
        date,
        mode: "countdown",
        repeatsYearly: true,
        lunar: false,
      },
    }),
  deleteCountdown: (space: string, id: string) =>
    call("group_delete_countdown", { p_space: space, p_id: id }),
};

export const coupleCalls = {
  load: () => call("couple_get_state"),
  invite: () => call("couple_create_invite"),
  join: (code: string) => call("couple_request_join", { p_code: normaliseSpaceCode(code) }),
  missYou: () => call("couple_send_nudge"),
  leave: () => call("couple_leave"),
  publishStatus: (today: string, mood: string, done: number, total: number, locale: string) =>
    call("couple_publish_status", {
      p_day: today,
      p_mood: mood.trim() || "😊",
      p_done: done,
      p_total: total,
      p_is_pro: true,
      p_locale: locale,
    }),
  addAnniversary: (title: string, date: string) =>
    call("couple_upsert_anniversary", {
      p_id: newId(),
      p_payload: { title: title.trim(), date, mode: "countUp", repeatsYearly: true, lunar: false },
    }),
  deleteAnniversary: (id: string) => call("couple_delete_anniversary", { p_id: id }),
  addItem: (title: string) =>
    call("couple_add_items", { p_titles: [title.trim()], p_template_keys: null }),
  toggleItem: (item: SpaceEntry) =>
    call("couple_update_item", { p_id: item.id, p_title: null, p_done: !item.done }),
  deleteItem: (id: string) => call("couple_delete_item", { p_id: id }),
};
