// The signed-in user's session, as members of DesktopCloud: the restore at start-up and its
// retry, the renewal of the access token, the switch of the workspace to the account and back
// to the guest, password sign-in, sign-up, recovery by a mailed code, e-mail change, browser
// sign-in through the shell's loopback listener, sign-out and account deletion. The session
// text never leaves the vault (the keyring, or the preview's session storage).
import { MAKER_SITE } from "../shell/deployment";
import { createAccount } from "../tasks/workspace";
import type { AssistantPermissions, Workspace } from "../tasks/workspaceTypes";
import {
  createPkcePair,
  expiresSoon,
  parseAuthSession,
  type AuthSession,
  type AuthUser,
} from "./authSession";
import { DesktopCloudError, isCloudError } from "./cloudError";
import {
  appleSubject,
  asObject,
  hasAppleIdentity,
  isAppleCredential,
  normalizeEmail,
  ownerKey,
} from "./cloudHelpers";
import type { SessionHost } from "./cloudClientTypes";

const OAUTH_WAIT_MS = 180_000;
const LOGOUT_TIMEOUT_MS = 8_000;
const DELETE_TIMEOUT_MS = 45_000;
const MIN_PASSWORD = 8;
const EMAIL_CONFIRMED_URL = `https://${MAKER_SITE}/email-confirmed`;
const RETRIED_RESTORE = new Set(["network", "timeout", "server", "format"]);

const DEFAULT_PERMISSIONS: AssistantPermissions = {
  add: false,
  edit: false,
  complete: false,
  delete: false,
  confirm: true,
};

const fail = (code: string, status = 0) => new DesktopCloudError(code, status);

// --- the two queues --------------------------------------------------------------------------

/** Runs a step after every earlier authentication step; answers the step's own outcome. */
export function serializeAuth<T>(cloud: SessionHost, step: () => Promise<T>): Promise<T> {
  const run = cloud.authQueue.catch(() => {}).then(step);
  cloud.authQueue = run;
  return run;
}

/** Stores the session text (null removes it); writes reach the vault in the order asked. */
export function persistSession(cloud: SessionHost, text: string | null): Promise<void> {
  const write = cloud.credentialQueue.catch(() => {}).then(() => cloud.writeSession(text));
  cloud.credentialQueue = write;
  return write;
}

// --- switching the workspace -----------------------------------------------------------------

function withGuest(workspace: Workspace): Workspace["accounts"] {
  return workspace.accounts.guest
    ? workspace.accounts
    : { ...workspace.accounts, guest: createAccount() };
}

// The guest's workspace after a sign-out: sync off, the guest's own consent and permissions.
function signedOutWorkspace(workspace: Workspace): Workspace {
  const accounts = withGuest(workspace);
  const guest = accounts.guest;
  return {
    ...workspace,
    owner: "guest",
    accounts,
    timer: null,
    settings: {
      ...workspace.settings,
      cloudSyncEnabled: false,
      aiConsent: guest.aiConsent === true,
      assistantPermissions: guest.assistantPermissions ?? DEFAULT_PERMISSIONS,
    },
  };
}

async function flushOrFail(cloud: SessionHost): Promise<void> {
  if (!(await cloud.store.flush())) throw fail("storage");
}

/** Makes a session current and the workspace the account's own. */
async function installSession(cloud: SessionHost, next: AuthSession): Promise<void> {
  // The account's preference documents are a chunk of their own, fetched at the first sign-in.
  const { applyCloudPreferences } = await import("./documents/preferenceDocuments");
  let epoch = cloud.epoch;
  await flushOrFail(cloud);
  cloud.ensure(epoch);
  cloud.cancelRequests();
  epoch = cloud.epoch;
  await persistSession(cloud, JSON.stringify(next));
  cloud.ensure(epoch);
  cloud.session = next;
  cloud.restorePending = false;

  const key = ownerKey(next.user.id);
  cloud.store.update((workspace) => {
    const existing = workspace.accounts[key];
    const account = existing
      ? { ...existing, backupExisting: existing.backupExisting ?? workspace.owner === key }
      : { ...createAccount(), backupExisting: false };
    // The account's own settings (theme, language, notifications, assistant) come with it.
    return applyCloudPreferences(
      {
        ...workspace,
        owner: key,
        timer: null,
        accounts: { ...workspace.accounts, [key]: account },
        settings: {
          ...workspace.settings,
          cloudSyncEnabled: account.cloudSyncEnabled !== false,
          aiConsent: account.aiConsent === true,
          assistantPermissions: account.assistantPermissions ?? DEFAULT_PERMISSIONS,
        },
      },
      key,
    );
  });
  epoch = cloud.epoch;
  await flushOrFail(cloud);
  cloud.ensure(epoch, key);
  cloud.publish({ user: next.user, error: null, sync: "disabled", lastSync: null });
}

/** Ends a session the backend refused, without telling it and without a flush. */
function endRejectedSession(cloud: SessionHost): void {
  cloud.cancelRequests();
  cloud.session = null;
  cloud.restorePending = false;
  persistSession(cloud, null).catch(() => {});
  if (cloud.store.getSnapshot().data.owner !== "guest") cloud.store.update(signedOutWorkspace);
  cloud.publish({ user: null, sync: "disabled", lastSync: null, error: "auth" });
}

// --- restore at start-up ---------------------------------------------------------------------

/** Restores the stored session: renewed when it runs out within a minute, then verified. */
export async function restoreSession(cloud: SessionHost): Promise<void> {
  const epoch = cloud.epoch;
  const text = await cloud.readSession();
  cloud.ensure(epoch);
  const stored = text === null ? undefined : parseAuthSession(JSON.parse(text), cloud.now());
  if (!stored) {
    if (cloud.store.getSnapshot().data.owner !== "guest") {
      cloud.store.update((workspace) => ({
        ...workspace,
        owner: "guest",
        accounts: withGuest(workspace),
        settings: { ...workspace.settings, cloudSyncEnabled: false, aiConsent: false },
      }));
    }
    return;
  }
  cloud.session = stored;
  if (expiresSoon(stored, cloud.now())) await token(cloud);
  const user = asObject(await cloud.request("/auth/v1/user", { identityCheck: true }));
  const current = cloud.session as AuthSession | null;
  if (!current || user.id !== current.user.id) throw fail("auth");
  await installSession(cloud, { ...current, user: user as AuthUser });
}

/** What a failed restore leaves: a refused session ends, a passing failure is retried. */
export function failRestore(cloud: SessionHost, error: unknown): void {
  if (cloud.disposed || isCloudError(error, "accountChanged")) return;
  const code = error instanceof DesktopCloudError ? error.code : "storage";
  if (code === "auth") {
    endRejectedSession(cloud);
    return;
  }
  cloud.session = null;
  if (RETRIED_RESTORE.has(code)) cloud.restorePending = true;
  cloud.publish({ user: null, error: code });
}

/** Tries a restore that failed for a passing reason again; a success runs a sync. */
export function retryRestore(cloud: SessionHost): Promise<void> | undefined {
  const due = () => cloud.restorePending && !cloud.disposed && cloud.state.user === null;
  if (!due() || cloud.restoring) return cloud.restoring;
  cloud.restoring = serializeAuth(cloud, async () => {
    if (!due()) return;
    try {
      await restoreSession(cloud);
      cloud.restorePending = false;
    } catch (error) {
      failRestore(cloud, error);
      return;
    }
    if (cloud.state.user) await cloud.sync(false).catch(() => {});
  })
    .catch(() => {})
    .finally(() => {
      cloud.restoring = undefined;
    });
  return cloud.restoring;
}

// --- the access token ------------------------------------------------------------------------

async function renew(cloud: SessionHost, epoch: number, old: AuthSession): Promise<AuthSession> {
  let reply: unknown;
  try {
    reply = await cloud.request("/auth/v1/token?grant_type=refresh_token", {
      method: "POST",
      anonymous: true,
      body: { refresh_token: old.refresh_token },
    });
  } catch (error) {
    if (isCloudError(error) && (error.code === "invalid" || error.code === "auth")) {
      if (cloud.epoch === epoch && cloud.session === old) endRejectedSession(cloud);
      throw fail("auth", error.status);
    }
    throw error;
  }
  cloud.ensure(epoch);
  const next = parseAuthSession(reply, cloud.now());
  if (!next || next.user.id !== old.user.id) throw fail("auth");
  await persistSession(cloud, JSON.stringify(next));
  cloud.ensure(epoch);
  cloud.session = next;
  return next;
}

/** A usable access token; one renewal serves every caller that finds it running out. */
export async function token(cloud: SessionHost): Promise<string> {
  const epoch = cloud.epoch;
  const current = cloud.session;
  if (!current) throw fail("auth");
  if (!expiresSoon(current, cloud.now())) return current.access_token;
  if (!cloud.refresh) {
    const renewal = renew(cloud, epoch, current);
    cloud.refresh = renewal;
    renewal
      .finally(() => {
        if (cloud.refresh === renewal) cloud.refresh = undefined;
      })
      .catch(() => {});
  }
  return (await cloud.refresh).access_token;
}

// --- sign-in with a password, sign-up, recovery ----------------------------------------------

function passwordGrant(cloud: SessionHost, email: string, password: string): Promise<unknown> {
  return cloud.request("/auth/v1/token?grant_type=password", {
    method: "POST",
    anonymous: true,
    body: { email: email.trim(), password },
  });
}

function sessionOf(cloud: SessionHost, reply: unknown): AuthSession {
  const next = parseAuthSession(reply, cloud.now());
  if (!next) throw fail("auth");
  return next;
}

export function login(cloud: SessionHost, email: string, password: string): Promise<void> {
  return serializeAuth(cloud, async () => {
    await installSession(cloud, sessionOf(cloud, await passwordGrant(cloud, email, password)));
    await cloud.sync(false).catch(() => {});
  });
}

/** True when signed in at once, false when the backend first asks for the mailed confirmation. */
export async function signup(
  cloud: SessionHost,
  email: string,
  password: string,
  name: string,
): Promise<boolean> {
  if (password.length < MIN_PASSWORD) throw fail("invalid");
  const signedIn = await serializeAuth(cloud, async () => {
    let reply: unknown;
    try {
      reply = await cloud.request("/auth/v1/signup", {
        method: "POST",
        anonymous: true,
        body: { email: email.trim(), password, data: { display_name: name.trim().slice(0, 80) } },
      });
    } catch (error) {
      const passing =
        isCloudError(error) &&
        (error.code === "network" || error.code === "timeout" || error.status === 422);
      if (!passing) throw error;
      // The address may already have an account with this password.
      reply = await passwordGrant(cloud, email, password).catch(() => {
        throw error;
      });
    }
    const next = parseAuthSession(reply, cloud.now());
    if (!next) return false;
    await installSession(cloud, next);
    return true;
  });
  if (signedIn) await cloud.sync(false).catch(() => {});
  return signedIn;
}

/** Asks the backend to mail a six-digit recovery code to the address. */
export function resetPassword(cloud: SessionHost, email: string): Promise<unknown> {
  return cloud.request("/auth/v1/recover", {
    method: "POST",
    anonymous: true,
    body: { email: email.trim() },
  });
}

/** Signs in with the mailed code and sets the new password; its failure reaches the caller. */
export async function verifyPasswordReset(
  cloud: SessionHost,
  email: string,
  code: string,
  password: string,
): Promise<void> {
  if (password.length < MIN_PASSWORD || !/^\d{6}$/.test(code.trim())) throw fail("invalid");
  return serializeAuth(cloud, async () => {
    const reply = await cloud.request("/auth/v1/verify", {
      method: "POST",
      anonymous: true,
      body: { email: email.trim(), token: code.trim(), type: "recovery" },
    });
    await installSession(cloud, sessionOf(cloud, reply));
    await cloud.request("/auth/v1/user", { method: "PUT", body: { password } });
  });
}

// --- the user record and e-mail change -------------------------------------------------------

/** Stores a fresh user record of the signed-in user in the session. */
export async function saveAccountUser(
  cloud: SessionHost,
  user: unknown,
  id: string,
  epoch: number,
  owner: string,
): Promise<AuthUser> {
  cloud.ensure(epoch, owner);
  const record = asObject(user);
  const current = cloud.session;
  if (record.id !== id || !current || current.user.id !== id) throw fail("auth");
  const email = normalizeEmail(record.email);
  if (!email) throw fail("format");
  const pending = normalizeEmail(record.new_email);
  const next = { ...record, new_email: pending && pending !== email ? pending : "" } as AuthUser;
  const updated: AuthSession = { ...current, user: next };
  try {
    await persistSession(cloud, JSON.stringify(updated));
  } catch {
    throw fail("storage");
  }
  cloud.ensure(epoch, owner);
  cloud.session = updated;
  cloud.publish({ user: next });
  return next;
}

function accountGuard(cloud: SessionHost) {
  const id = cloud.userId();
  return { id, epoch: cloud.epoch, owner: ownerKey(id) };
}

function checkGuard(cloud: SessionHost, guard: ReturnType<typeof accountGuard>): void {
  cloud.ensure(guard.epoch, guard.owner);
  if (cloud.session && cloud.session.user.id !== guard.id) throw fail("accountChanged");
}

export function requestEmailChange(cloud: SessionHost, address: string): Promise<AuthUser> {
  const email = normalizeEmail(address);
  const guard = accountGuard(cloud);
  const current = String(cloud.session?.user.email ?? "")
    .trim()
    .toLowerCase();
  if (!email || email === current) return Promise.reject(fail("invalid"));
  return serializeAuth(cloud, async () => {
    checkGuard(cloud, guard);
    const user = await cloud.request(
      `/auth/v1/user?redirect_to=${encodeURIComponent(EMAIL_CONFIRMED_URL)}`,
      { method: "PUT", body: { email } },
    );
    return saveAccountUser(cloud, user, guard.id, guard.epoch, guard.owner);
  });
}

export function refreshAccountUser(cloud: SessionHost): Promise<AuthUser> {
  const guard = accountGuard(cloud);
  return serializeAuth(cloud, async () => {
    checkGuard(cloud, guard);
    const user = await cloud.request("/auth/v1/user");
    return saveAccountUser(cloud, user, guard.id, guard.epoch, guard.owner);
  });
}

// --- browser sign-in -------------------------------------------------------------------------

/** Signs in through the system browser and the shell's loopback listener. */
export function oauth(cloud: SessionHost, provider: string): Promise<void> {
  if (!cloud.platform.isDesktop) return Promise.reject(fail("invalid"));
  return serializeAuth(cloud, () => browserSignIn(cloud, provider));
}

async function browserSignIn(cloud: SessionHost, provider: string): Promise<void> {
  const { platform } = cloud;
  const epoch = cloud.epoch;
  const { verifier, challenge } = await createPkcePair();
  const { redirectUri } = await platform.startOAuthLoopback();
  const stops: (() => void)[] = [];
  try {
    await new Promise<void>((resolve, reject) => {
      // The first of a cancel, the time limit, the timeout event, the callback or a failure
      // of the set-up takes the sign-in; the rest are ignored.
      let claimed = false;
      const timer = setTimeout(() => settle(fail("timeout")), OAUTH_WAIT_MS);
      function claim(): boolean {
        if (claimed) return false;
        claimed = true;
        clearTimeout(timer);
        cloud.oauthCancel = null;
        return true;
      }
      function settle(error?: unknown) {
        if (!claim()) return;
        if (error === undefined) resolve();
        else reject(error);
      }
      cloud.oauthCancel = () => settle();
      const keep = (stop: () => void) => (claimed ? stop() : stops.push(stop));
      const onCallback = (url: string) => {
        if (!claim()) return;
        exchangeCode(cloud, epoch, url, redirectUri, verifier).then(resolve, reject);
      };
      (async () => {
        keep(await platform.onOAuthCallback(onCallback));
        keep(await platform.onOAuthTimeout(() => settle(fail("timeout"))));
        if (claimed) return;
        const query = new URLSearchParams({
          provider,
          redirect_to: redirectUri,
          code_challenge: challenge,
          code_challenge_method: "s256",
        });
        await platform.openExternal(`${cloud.base()}/auth/v1/authorize?${query}`);
      })().catch((error) => settle(error));
    });
  } finally {
    for (const stop of stops) stop();
    await platform.cancelOAuthLoopback().catch(() => {});
  }
}

async function exchangeCode(
  cloud: SessionHost,
  epoch: number,
  url: string,
  redirectUri: string,
  verifier: string,
): Promise<void> {
  cloud.ensure(epoch);
  let callback: URL;
  try {
    callback = new URL(url);
  } catch {
    throw fail("auth");
  }
  const expected = new URL(redirectUri);
  const code = callback.searchParams.get("code");
  if (
    callback.origin !== expected.origin ||
    callback.pathname !== expected.pathname ||
    callback.searchParams.has("error") ||
    !code
  ) {
    throw fail("auth");
  }
  const reply = await cloud.request("/auth/v1/token?grant_type=pkce", {
    method: "POST",
    anonymous: true,
    body: { auth_code: code, code_verifier: verifier },
  });
  await installSession(cloud, sessionOf(cloud, reply));
  await cloud.sync(false).catch(() => {});
}

/** Ends a waiting browser sign-in without error; true when one was waiting. */
export function cancelOAuth(cloud: SessionHost): boolean {
  const cancel = cloud.oauthCancel;
  cancel?.();
  return cancel !== null;
}

// --- sign-out and deletion -------------------------------------------------------------------

export function logout(cloud: SessionHost): Promise<void> {
  return serializeAuth(cloud, async () => {
    await flushOrFail(cloud);
    if (cloud.session) {
      await cloud
        .request("/auth/v1/logout?scope=local", { method: "POST", timeout: LOGOUT_TIMEOUT_MS })
        .catch(() => {});
    }
    cloud.cancelRequests();
    await persistSession(cloud, null);
    cloud.session = null;
    cloud.restorePending = false;
    cloud.store.update(signedOutWorkspace);
    cloud.publish({ user: null, sync: "disabled", lastSync: null, error: null });
  });
}

// An Apple-linked account is confirmed with Apple first; answers the confirmation, or null
// when the deletion ends quietly because the user cancelled.
async function appleConfirmation(
  cloud: SessionHost,
  user: AuthUser,
  epoch: number,
  owner: string,
): Promise<unknown> {
  let answer: unknown;
  try {
    answer = await cloud.platform.reauthorizeApple();
  } catch (code) {
    cloud.ensure(epoch, owner);
    if (code === "cancelled") return null;
    if (code === "failed" || code === "timeout" || code === "busy") throw fail("appleFailed");
    throw fail("appleReauth");
  }
  cloud.ensure(epoch, owner);
  if (!isAppleCredential(answer)) throw fail("appleFailed");
  const subject = appleSubject(user);
  if (subject && asObject(answer).user !== subject) throw fail("appleMismatch");
  return answer;
}

/** Deletes the cloud account, signs out and purges the account's local data. */
export async function deleteAccount(cloud: SessionHost): Promise<void> {
  const id = cloud.userId();
  const key = ownerKey(id);
  const epoch = cloud.epoch;
  const user = cloud.session!.user;
  await flushOrFail(cloud);
  let apple: unknown = null;
  if (hasAppleIdentity(user)) {
    apple = await appleConfirmation(cloud, user, epoch, key);
    if (apple === null) return;
  }
  const reply = asObject(
    await cloud.request("/functions/v1/delete-account", {
      method: "POST",
      body: { expectedSupabaseUserId: id, apple },
      timeout: DELETE_TIMEOUT_MS,
    }),
  );
  const confirmed =
    reply.ok === true &&
    reply.supabaseDeleted === true &&
    (apple === null || reply.appleRevoked === true);
  if (!confirmed) throw fail("server");
  cloud.cancelRequests();
  await persistSession(cloud, null);
  cloud.session = null;
  cloud.store.update((workspace) => {
    const signedOut = signedOutWorkspace(workspace);
    const account = workspace.accounts[key];
    return {
      ...signedOut,
      timer: workspace.timer?.owner === key ? null : workspace.timer,
      accounts: account
        ? { ...signedOut.accounts, [key]: { ...account, pendingDeletion: true } }
        : signedOut.accounts,
    };
  });
  await flushOrFail(cloud);
  cloud.publish({ user: null, sync: "disabled", lastSync: null, error: null });
  await purgeDeletedAccounts(cloud);
}

/** Removes the local data of every account marked for deletion, attachments first. */
export async function purgeDeletedAccounts(cloud: SessionHost): Promise<void> {
  const accounts = cloud.store.getSnapshot().data.accounts;
  const marked = Object.keys(accounts).filter((key) => accounts[key]?.pendingDeletion === true);
  for (const key of marked) {
    try {
      await cloud.platform.purgeLocalAttachmentOwner(key);
    } catch {
      cloud.publish({ error: "storage" });
      throw fail("storage");
    }
    cloud.store.update((workspace) => {
      const { [key]: _removed, ...rest } = workspace.accounts;
      return { ...workspace, accounts: rest };
    });
    await flushOrFail(cloud);
  }
}
