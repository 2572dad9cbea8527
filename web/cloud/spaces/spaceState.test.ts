import { describe, expect, it } from "vitest";
import { coupleCalls, groupCalls } from "./spaceCalls";
import { isPaired, normaliseSpaceCode, readCoupleState, readGroupState } from "./spaceState";

describe("normaliseSpaceCode", () => {
  it.each([
    ["  ab-12 cd!", "AB-12CD"],
    ["fam ily", "FAMILY"],
    ["#!? ", ""],
    ["abcdefghijklmnopqrstu", "ABCDEFGHIJKLMNOP"],
    ["ünï-9", "N-9"],
  ])("%j is sent as %j", (typed, sent) => {
    expect(normaliseSpaceCode(typed)).toBe(sent);
  });
});

describe("the group state", () => {
  it("reads either field name, the first present winning", () => {
    const state = readGroupState({
      spaces: [
        {
          id: 42,
          name: "Home",
          members: [{ userId: "u1" }, { user_id: "u2" }, "nobody"],
          list_items: [{ id: "i1", text: "Milk", done: true }],
          duties: [{ id: "c1", title: "Dishes" }],
          countdowns: [{ id: "e1", title: "Trip", target_date: "2026-08-01" }],
          invite_code: "AB12",
        },
        { id: "s2", items: [{ id: "i2", title: "Bread" }], list_items: [{ id: "ignored" }] },
      ],
    });
    expect(state.spaces[0]).toEqual({
      id: "42",
      name: "Home",
      emoji: undefined,
      memberIds: ["u1", "u2"],
      items: [{ id: "i1", title: "Milk", done: true }],
      chores: [{ id: "c1", title: "Dishes" }],
      countdowns: [{ id: "e1", title: "Trip", date: "2026-08-01" }],
      inviteCode: "AB12",
    });
    expect(state.spaces[1].items).toEqual([{ id: "i2", title: "Bread", done: false }]);
  });

  it.each([null, "x", [], { spaces: "many" }])("reads %j as no spaces", (answer) => {
    expect(readGroupState(answer)).toEqual({ spaces: [] });
  });
});

describe("the couple state", () => {
  it.each([
    [{ space: { id: "c1", paired: false } }, false],
    [{ space: { id: "c1", paired: true } }, true],
    [{ space: { id: "c1" }, partner: { display_name: "Lin" } }, true],
    [{ space: { paired: true }, partner: {} }, false],
    [null, false],
  ])("%j is paired: %s", (answer, paired) => {
    expect(isPaired(readCoupleState(answer))).toBe(paired);
  });

  it("reads the alternative names of the code, the partner, the cycle and the items", () => {
    const state = readCoupleState({
      space: { id: "c1", invite_code: "LOVE-1" },
      partner: { display_name: "Lin" },
      partner_period: { enabled: true, next_start_date: "2026-05-20", phase: "luteal" },
      list_items: [{ id: 7, text: "Picnic" }],
      anniversaries: [{ id: "a1", title: "First date", date: "2020-02-14" }],
    });
    expect(state).toEqual({
      space: { id: "c1", paired: false, inviteCode: "LOVE-1" },
      partner: { displayName: "Lin" },
      partnerPeriod: { enabled: true, since: undefined, next: "2026-05-20", phase: "luteal" },
      items: [{ id: "7", title: "Picnic", done: false }],
      anniversaries: [{ id: "a1", title: "First date", date: "2020-02-14" }],
    });
  });
});

describe("the calls", () => {
  it("a duty in a space without members is the user's own", () => {
    const { args } = groupCalls.addChore("s1", " Dishes ", [], "me", "2026-05-04");
    expect(args).toMatchObject({
      p_title: "Dishes",
      p_member_ids: ["me"],
      p_cadence: "daily",
      p_weekday: null,
      p_anchor_day: "2026-05-04",
    });
  });

  it("a status with an empty mood sends the smile, with the counts handed in", () => {
    expect(coupleCalls.publishStatus("2026-05-04", "  ", 2, 5, "en").args).toEqual({
      p_day: "2026-05-04",
      p_mood: "😊",
      p_done: 2,
      p_total: 5,
      p_is_pro: true,
      p_locale: "en",
    });
  });

  it("checking an entry sends the opposite of its done state", () => {
    const item = { id: "i1", title: "Milk", done: true };
    expect(groupCalls.toggleItem(item).args).toEqual({ p_id: "i1", p_patch: { done: false } });
    expect(coupleCalls.toggleItem(item).args).toEqual({ p_id: "i1", p_title: null, p_done: false });
  });

  it("join codes are normalised", () => {
    expect(groupCalls.join(" ab 12! ").args).toEqual({ p_code: "AB12" });
    expect(coupleCalls.join("x-y").args).toEqual({ p_code: "X-Y" });
  });
});
