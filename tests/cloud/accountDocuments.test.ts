// Account documents of one account on two devices, settled through the backend stand-in.
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { setTaskDraft } from "../../web/cloud/drafts/taskDrafts";
import { createWorkspace } from "../../web/tasks/workspace";
import type { Account, Workspace } from "../../web/tasks/workspaceTypes";
import { rest, signUpUser, startBuiltBackend, type RunningBackend } from "./backendProcess";
import { makeDevice, syncIdle, type Device } from "./devices";

let backend: RunningBackend;

beforeAll(async () => {
  backend = await startBuiltBackend();
});

afterAll(async () => {
  await backend?.stop();
});

type User = Awaited<ReturnType<typeof signUpUser>>;

async function signIn(device: Device, user: User, watch = true): Promise<Device> {
  // Starting the client makes it watch the store for edits; a start without a stored session
  // also hands the workspace back to the guest.
  if (watch) await device.cloud.initialize();
  await device.cloud.login(user.email, user.password);
  expect(device.cloud.getSnapshot()).toMatchObject({ user: { id: user.id }, sync: "idle" });
  return device;
}

async function pair(): Promise<{ a: Device; b: Device; user: User }> {
  const user = await signUpUser(backend);
  const a = await signIn(makeDevice(backend), user);
  const b = await signIn(makeDevice(backend), user);
  return { a, b, user };
}

const TABLE = "/rest/v1/account_sync_documents";

async function documents(user: User, collection: string): Promise<Record<string, any>> {
  const rows = await rest(
    backend,
    user.token,
    "GET",
    `${TABLE}?select=record_key,payload,revision,deleted_at&user_id=eq.${user.id}&collection=eq.${collection}`,
  );
  return Object.fromEntries(rows.map((row: any) => [row.record_key, row]));
}

async function putDocument(user: User, collection: string, key: string, payload: unknown) {
  await rest(
    backend,
    user.token,
    "POST",
    TABLE,
    { user_id: user.id, collection, record_key: key, payload, revision: 1, deleted_at: null },
    "return=minimal",
  );
}

const setTheme = (device: Device, theme: "light" | "dark" | "system") =>
  device.store.update((workspace) => ({
    ...workspace,
    settings: { ...workspace.settings, theme },
  }));

const setOrder = (device: Device, day: string, ids: string[] | null) =>
  device.edit((account) => {
    const orders = { ...((account.todayTaskOrders as Record<string, string[]>) ?? {}) };
    if (ids) orders[day] = ids;
    else delete orders[day];
    return { ...account, todayTaskOrders: orders };
  });

const order = (device: Device, day: string) =>
  (device.account().todayTaskOrders as Record<string, string[]> | undefined)?.[day];

const drafts = (device: Device) => device.account().taskDrafts as Record<string, any> | undefined;

const message = (id: string, content: string, createdAt: string) => ({
  id,
  role: "user" as const,
  content,
  createdAt,
});

const addMessage = (device: Device, chatId: string, id: string, at: string) =>
  device.edit((account) => ({
    ...account,
    chats: account.chats.map((chat) =>
      chat.id === chatId
        ? { ...chat, messages: [...chat.messages, message(id, id, at)], updatedAt: at }
        : chat,
    ),
  }));

const journal = (device: Device) => device.account().accountBackup!;

describe("account documents on two devices", () => {
  it("a first pass downloads on a fresh link and offers local data on a device that held it", async () => {
    const { a, user } = await pair();
    setTheme(a, "dark");
    setOrder(a, "2030-01-15", ["t1", "t2"]);
    await syncIdle(a);
    expect((await documents(user, "preferences")).themeMode.payload).toBe("dark");

    // A freshly linked device takes everything and writes nothing.
    const before = JSON.stringify(await documents(user, "preferences"));
    const fresh = await signIn(makeDevice(backend), user);
    expect(fresh.workspace().settings.theme).toBe("dark");
    expect(order(fresh, "2030-01-15")).toEqual(["t1", "t2"]);
    expect(JSON.stringify(await documents(user, "preferences"))).toBe(before);

    // A device that held the account's data offers what the backend lacks and takes the rest.
    const owner = `supabase:${user.id}`;
    const held: Workspace = createWorkspace("en");
    held.owner = owner;
    held.settings.theme = "light";
    held.accounts[owner] = {
      ...held.accounts.guest,
      cloudPreferences: { anniversaries: [{ id: "wedding", date: "2020-05-01" }] },
      todayTaskOrders: { "2030-02-01": ["x"] },
    } as Account;
    const linked = await signIn(makeDevice(backend, { workspace: held }), user, false);
    expect(linked.account().backupExisting).toBe(true);
    expect(linked.workspace().settings.theme).toBe("dark");
    const preferences = await documents(user, "preferences");
    expect(preferences.themeMode.payload).toBe("dark");
    expect(preferences.anniversaries.payload).toEqual([{ id: "wedding", date: "2020-05-01" }]);
    expect((await documents(user, "today-order"))["2030-02-01"].payload).toEqual(["x"]);
  });

  it("settles conflicts by collection: settings, the Today order and conversations", async () => {
    const { a, b } = await pair();
    const chat = {
      id: "chat-1",
      title: "Plans",
      messages: [message("m1", "hello", "2030-01-01T00:00:00.000Z")],
      createdAt: "2030-01-01T00:00:00.000Z",
      updatedAt: "2030-01-01T00:00:00.000Z",
    };
    a.edit((account) => ({ ...account, chats: [chat] }));
    setOrder(a, "2030-03-01", ["one", "two"]);
    await syncIdle(a);
    await syncIdle(b);
    expect(b.account().chats.map((item) => item.id)).toEqual(["chat-1"]);

    setTheme(a, "light");
    setTheme(b, "dark");
    setOrder(a, "2030-03-01", ["two", "one"]);
    setOrder(b, "2030-03-01", ["one", "two", "three"]);
    addMessage(a, "chat-1", "m2", "2030-01-02T00:00:00.000Z");
    addMessage(b, "chat-1", "m3", "2030-01-03T00:00:00.000Z");
    await syncIdle(a);
    await syncIdle(b);
    await syncIdle(a);

    // The second writer of a setting loses it.
    expect(b.workspace().settings.theme).toBe("light");
    // The later writer's Today order replaces the earlier one.
    expect(order(a, "2030-03-01")).toEqual(["one", "two", "three"]);
    expect(order(b, "2030-03-01")).toEqual(["one", "two", "three"]);
    // A conversation keeps the messages of both.
    for (const device of [a, b]) {
      const messages = device.account().chats[0].messages.map((item) => item.id);
      expect(messages).toEqual(["m1", "m2", "m3"]);
    }
    expect(journal(a).dirty).toEqual({});
    expect(journal(b).dirty).toEqual({});
  });

  it("an edit made while its document is being written stays dirty and goes up next", async () => {
    const { a, b, user } = await pair();
    setOrder(a, "2030-04-01", ["first"]);
    let edited = false;
    a.hooks.push((url, init) => {
      if (!edited && init.method === "POST" && url.includes("account_sync_documents")) {
        edited = true;
        setOrder(a, "2030-04-01", ["first", "second"]);
      }
    });
    await syncIdle(a);
    expect(edited).toBe(true);
    expect((await documents(user, "today-order"))["2030-04-01"].payload).toEqual(["first"]);
    expect(order(a, "2030-04-01")).toEqual(["first", "second"]);
    const key = "today-order\u00002030-04-01";
    expect(journal(a).dirty[key]).toMatchObject({ value: ["first", "second"], baseRevision: 1 });

    await syncIdle(a);
    const row = (await documents(user, "today-order"))["2030-04-01"];
    expect(row).toMatchObject({ payload: ["first", "second"], revision: 2 });
    await syncIdle(b);
    expect(order(b, "2030-04-01")).toEqual(["first", "second"]);
  });

  it("a deletion on one device wins over an edit on the other", async () => {
    const { a, b, user } = await pair();
    setOrder(a, "2030-05-01", ["a", "b"]);
    await syncIdle(a);
    await syncIdle(b);
    setOrder(a, "2030-05-01", null);
    setOrder(b, "2030-05-01", ["b", "a"]);
    await syncIdle(a);
    await syncIdle(b);
    expect(order(b, "2030-05-01")).toBeUndefined();
    expect((await documents(user, "today-order"))["2030-05-01"]).toMatchObject({
      payload: null,
      revision: 2,
    });
  });

  it("lists everything again after an incremental listing of exactly 100 rows", async () => {
    const { a, user } = await pair();
    await syncIdle(a);
    for (let day = 1; day <= 100; day += 1) {
      const key = `2031-${String(Math.ceil(day / 28)).padStart(2, "0")}-${String(((day - 1) % 28) + 1).padStart(2, "0")}`;
      await putDocument(user, "today-order", key, [`task-${day}`]);
    }
    a.requests.length = 0;
    await syncIdle(a);
    const listings = a.requests.filter((request) => request.url.includes("select=user_id"));
    expect(listings[0].url).toContain("order=updated_at.asc");
    expect(listings.slice(1).some((request) => request.url.includes("order=record_key.asc"))).toBe(
      true,
    );
    expect(Object.keys(a.account().todayTaskOrders as object)).toHaveLength(100);
  });

  it("keeps the journal across a restart and sends what waited", async () => {
    const { a, user } = await pair();
    let offline = true;
    a.hooks.push(() => {
      if (offline) throw new TypeError("offline");
    });
    setTheme(a, "dark");
    await a.cloud.sync(false).catch(() => {});
    expect(a.cloud.getSnapshot().sync).toBe("error");
    expect(journal(a).dirty["preferences\u0000themeMode"]).toMatchObject({ value: "dark" });
    offline = false;
    a.cloud.dispose();

    const restarted = makeDevice(backend, { workspace: a.workspace(), vault: a.vault });
    await restarted.cloud.initialize();
    expect(restarted.cloud.getSnapshot()).toMatchObject({ user: { id: user.id }, sync: "idle" });
    expect((await documents(user, "preferences")).themeMode.payload).toBe("dark");
    expect(journal(restarted).dirty).toEqual({});
  });
});

describe("task drafts shared through account documents", () => {
  const HOME = '["home","","","","","",""]';
  const draftTask = (id: string, title: string) => ({
    id,
    title,
    note: "",
    category: "",
    priority: 50,
    estimatedMinutes: 30,
    taskType: "once" as const,
    taskCategory: "one_time",
    isCompleted: false,
    completedDates: [],
    createdAt: "2030-01-10T09:00:00.000Z",
  });

  it("a draft reaches the other desktop and the phone's form, and settles without rewrites", async () => {
    const { a, b, user } = await pair();
    a.edit((account) => ({
      ...account,
      taskDrafts: {
        add: {
          task: draftTask("d1", "Book dentist"),
          candidates: [draftTask("c1", "Call clinic")],
          pickedIds: ["c1"],
          sourceText: "dentist",
        },
      },
    }));
    await syncIdle(a);
    await syncIdle(b);
    expect(drafts(b)?.add.task.title).toBe("Book dentist");
    expect(drafts(b)?.add.candidates.map((task: { id: string }) => task.id)).toEqual(["c1"]);
    const phone = (await documents(user, "drafts"))[HOME];
    expect(phone.payload.title).toBe("Book dentist");

    // Further runs on both devices find nothing to write.
    await syncIdle(a, true);
    await syncIdle(b, true);
    await syncIdle(a, true);
    expect((await documents(user, "drafts"))[HOME].revision).toBe(1);
    expect((await documents(user, "desktop"))["task-draft:add"].revision).toBe(1);

    // The phone changes the title: the desktop draft keeps its candidates.
    await rest(
      backend,
      user.token,
      "PATCH",
      `${TABLE}?user_id=eq.${user.id}&collection=eq.drafts&record_key=eq.${encodeURIComponent(HOME)}`,
      { payload: { ...phone.payload, title: "Book dentist at 9" }, revision: 2 },
      "return=minimal",
    );
    await syncIdle(a);
    expect(drafts(a)?.add.task.title).toBe("Book dentist at 9");
    expect(drafts(a)?.add.pickedIds).toEqual(["c1"]);

    // Clearing the draft on B clears it everywhere.
    b.edit((account) => setTaskDraft(account, "add", null));
    await syncIdle(b);
    await syncIdle(a);
    expect(drafts(a)?.add).toBeUndefined();
    expect((await documents(user, "drafts"))[HOME].payload).toBeNull();
    expect((await documents(user, "desktop"))["task-draft:add"].payload).toBeNull();
  });
});

describe("the assistant's documents", () => {
  const PROFILE = "assistant:v3:persona_and_memory";
  const memory = (id: string, updatedAt: string) => ({
    id,
    content: `remember ${id}`,
    createdAt: updatedAt,
    updatedAt,
  });
  const profile = (device: Device) =>
    (device.account().cloudPreferences as Record<string, any> | undefined)?.[PROFILE];

  it("merges the phone's later persona with this device's memories on both sides", async () => {
    const { a, b, user } = await pair();
    a.edit((account) => ({
      ...account,
      cloudPreferences: {
        [PROFILE]: {
          version: 3,
          persona: { callName: "Ann", updatedAt: "2030-01-01T00:00:00.000Z" },
          memories: [memory("m1", "2030-01-01T00:00:00.000Z")],
          updatedAt: "2030-01-01T00:00:00.000Z",
        },
      },
    }));
    await syncIdle(a);
    const stored = (await documents(user, "assistant"))["v3:persona_and_memory"];
    expect(stored.payload.persona.callName).toBe("Ann");

    // The phone renames the assistant and adds a memory; this device adds another meanwhile.
    await rest(
      backend,
      user.token,
      "PATCH",
      `${TABLE}?user_id=eq.${user.id}&collection=eq.assistant&record_key=eq.v3:persona_and_memory`,
      {
        payload: {
          ...stored.payload,
          persona: {
            ...stored.payload.persona,
            callName: "Bea",
            updatedAt: "2030-01-05T00:00:00.000Z",
          },
          memories: [...stored.payload.memories, memory("m2", "2030-01-05T00:00:00.000Z")],
        },
        revision: stored.revision + 1,
      },
      "return=minimal",
    );
    a.edit((account) => {
      const preferences = account.cloudPreferences as Record<string, any>;
      const current = preferences[PROFILE];
      return {
        ...account,
        cloudPreferences: {
          ...preferences,
          [PROFILE]: {
            ...current,
            memories: [...current.memories, memory("m3", "2030-01-03T00:00:00.000Z")],
          },
        },
      };
    });
    await syncIdle(a);
    // B found no assistant documents at its first run; the assistant view asks for them.
    await syncIdle(b);
    expect(profile(b)).toBeUndefined();
    await b.cloud.syncAssistantV3();
    for (const device of [a, b]) {
      expect(profile(device).persona.callName).toBe("Bea");
      expect(
        profile(device)
          .memories.map((item: { id: string }) => item.id)
          .sort(),
      ).toEqual(["m1", "m2", "m3"]);
    }
    const merged = (await documents(user, "assistant"))["v3:persona_and_memory"];
    expect(merged.revision).toBe(stored.revision + 2);
    expect(a.account().accountBackup?.dirty).toEqual({});
  });
});

describe("account documents recover from faults", () => {
  it("a lost conversation under repair is reported once, then leaves the repair list", async () => {
    const user = await signUpUser(backend);
    const owner = `supabase:${user.id}`;
    const held = createWorkspace("en");
    held.owner = owner;
    held.accounts[owner] = { ...held.accounts.guest, chatRepairKeys: ["lost-chat"] };
    const device = makeDevice(backend, { workspace: held });
    await device.cloud.initialize();
    await device.cloud.login(user.email, user.password);
    expect(device.cloud.getSnapshot()).toMatchObject({ sync: "error", error: "storage" });
    expect(device.account().chatRepairKeys).toEqual([]);
    await syncIdle(device);
  });

  it("a backend gone back to an earlier revision never replaces what the devices hold", async () => {
    const { a, b, user } = await pair();
    for (const theme of ["dark", "light", "dark"] as const) {
      setTheme(a, theme);
      await syncIdle(a);
    }
    await syncIdle(b);
    expect(b.workspace().settings.theme).toBe("dark");
    expect((await documents(user, "preferences")).themeMode.revision).toBe(3);

    // Lowering the revision through the table is refused; a restore of older rows is not.
    const row = `${TABLE}?user_id=eq.${user.id}&collection=eq.preferences&record_key=eq.themeMode`;
    await expect(rest(backend, user.token, "PATCH", row, { revision: 1 })).rejects.toThrow(/409/);
    await rest(backend, user.token, "DELETE", row);
    await putDocument(user, "preferences", "themeMode", "system");

    // Each device keeps its value, writes it above the backend's revision when it differs, and
    // says once that the backend went back.
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    try {
      await syncIdle(a, true);
      await syncIdle(a, true);
      await syncIdle(b, true);
      const reports = warn.mock.calls.filter(([text]) => String(text).includes("earlier revision"));
      expect(reports).toHaveLength(2);
    } finally {
      warn.mockRestore();
    }
    for (const device of [a, b]) expect(device.workspace().settings.theme).toBe("dark");
    expect((await documents(user, "preferences")).themeMode).toMatchObject({
      payload: "dark",
      revision: 2,
    });

    // A later edit goes up on the new revision as usual.
    setTheme(b, "light");
    await syncIdle(b);
    await syncIdle(a);
    expect(a.workspace().settings.theme).toBe("light");
    expect((await documents(user, "preferences")).themeMode.revision).toBe(3);
  });

  it("a change the journal failed to record is still sent, never replaced", async () => {
    const { a, user } = await pair();
    setTheme(a, "light");
    await syncIdle(a);
    const record = a.cloud.syncEngine.recordLocalChanges;
    a.cloud.syncEngine.recordLocalChanges = () => {
      throw new Error("journal damaged");
    };
    setTheme(a, "dark");
    a.cloud.syncEngine.recordLocalChanges = record;
    expect(a.cloud.getSnapshot().error).toBe("storage");
    await syncIdle(a);
    expect(a.workspace().settings.theme).toBe("dark");
    expect((await documents(user, "preferences")).themeMode.payload).toBe("dark");
  });

  it("skips unreadable documents with one warning and never copies prototype names", async () => {
    const { a, user } = await pair();
    await putDocument(user, "today-order", "2030-02-30", ["x"]);
    await putDocument(user, "desktop", "task-draft:calendar", {
      version: 1,
      draft: {
        task: {
          id: "../../escape",
          title: "Escaping",
          note: "",
          category: "",
          createdAt: "2030-01-01T00:00:00.000Z",
          completedDates: [],
          isCompleted: false,
          taskType: "once",
        },
      },
    });
    await rest(
      backend,
      user.token,
      "POST",
      TABLE,
      {
        user_id: user.id,
        collection: "preferences",
        record_key: "anniversaries",
        payload: JSON.parse('{"list":[1],"__proto__":{"polluted":true}}'),
        revision: 1,
        deleted_at: null,
      },
      "return=minimal",
    );
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    try {
      await syncIdle(a, true);
      expect(warn).toHaveBeenCalledWith(
        "Vellacor: 2 account backup document(s) could not be read and were skipped this pass.",
      );
    } finally {
      warn.mockRestore();
    }
    expect(drafts(a)?.calendar).toBeUndefined();
    expect(order(a, "2030-02-30")).toBeUndefined();
    const anniversaries = (a.account().cloudPreferences as Record<string, any>).anniversaries;
    expect(anniversaries).toEqual({ list: [1] });
    expect(Object.hasOwn(anniversaries, "__proto__")).toBe(false);
  });
});
