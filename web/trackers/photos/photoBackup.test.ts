// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { createConfirmationScope } from "../../attachments/cloudBackup";
import {
  bytes,
  fakeSpace,
  memoryStore,
  OWNER,
  USER,
  type FakeSpace,
  type MemoryStore,
} from "../../attachments/testing/fakeSpace";
import type { Account } from "../../tasks/workspaceTypes";
import { backUpLocalPhotos, withPhotoPaths } from "./photoBackup";

let space: FakeSpace;
let store: MemoryStore;

beforeEach(() => {
  space = fakeSpace();
  store = memoryStore();
});

const DIARY_ID = "3f1c2b9a-0d4e-4f6a-8b7c-1e2d3c4b5a69";
const WISH_ID = "9a8b7c6d-5e4f-4a3b-9c2d-1e0f9a8b7c6d";

function account(): Account {
  const photo = (id: string, folder: string) => ({
    id,
    fileName: "photo.jpg",
    mimeType: "image/jpeg",
    localUri: `desktop/${OWNER}/${folder}/${id}`,
  });
  store.files.set(`${OWNER}/diary-photos/${DIARY_ID}`, {
    mimeType: "image/jpeg",
    bytes: bytes(300),
  });
  store.files.set(`${OWNER}/wish-photos/${WISH_ID}`, { mimeType: "image/png", bytes: bytes(200) });
  return {
    tasks: [],
    deleted: {},
    chats: [],
    moodEntries: [],
    diaryJournal: {
      entries: {
        "2026-05-03": {
          dateKey: "2026-05-03",
          text: "",
          photos: [photo(DIARY_ID, "diary-photos")],
          updatedAt: "",
        },
      },
    },
    cloudPreferences: {
      wishlist: [{ id: "w1", title: "Kayak", photos: [photo(WISH_ID, "wish-photos")] }],
    },
  } as Account;
}

const run = (given: Account, scope = createConfirmationScope(), full = false) =>
  backUpLocalPhotos({
    account: given,
    userId: USER,
    request: space.request,
    ensure: () => {},
    store,
    scope,
    usage: full ? { usedBytes: 524_288_000, limitBytes: 524_288_000, objectCount: 1 } : undefined,
    uploadsStopped: false,
  });

describe("photos kept on this computer", () => {
  it("upload under the user's folder and gain their storage path, keeping the local copy", async () => {
    const given = account();
    const result = await run(given);
    expect(space.objects.get(`${USER}/diary_${DIARY_ID}.jpg`)?.bytes).toEqual(bytes(300));
    expect(space.objects.get(`${USER}/wish_${WISH_ID}.jpg`)?.type).toBe("image/png");
    const next = withPhotoPaths(given, result.paths) as Account & {
      diaryJournal: {
        entries: Record<string, { photos: { storagePath?: string; localUri?: string }[] }>;
      };
    };
    expect(next.diaryJournal.entries["2026-05-03"].photos[0]).toMatchObject({
      storagePath: `${USER}/diary_${DIARY_ID}.jpg`,
      localUri: `desktop/${OWNER}/diary-photos/${DIARY_ID}`,
    });
  });

  it("are looked at once per scope and not sent again when already stored", async () => {
    const scope = createConfirmationScope();
    await run(account(), scope);
    space.calls.length = 0;
    await run(account(), scope);
    expect(space.calls).toEqual([]);
    await run(account());
    expect(space.lines().filter((line) => line.startsWith("POST"))).toEqual([]);
  });

  it("wait while the space is full", async () => {
    const result = await run(account(), createConfirmationScope(), true);
    expect(result.uploadsStopped).toBe(true);
    expect(result.paths.size).toBe(0);
    expect(space.objects.size).toBe(0);
  });

  it("are left alone when their id could not be a path of the user's folder", async () => {
    const given = account();
    const journal = given.diaryJournal as { entries: Record<string, { photos: { id: string }[] }> };
    journal.entries["2026-05-03"].photos[0].id = "../other";
    await run(given);
    expect([...space.objects.keys()]).toEqual([`${USER}/wish_${WISH_ID}.jpg`]);
  });
});
