// The card's gender on the account's profile: read once per signed-in user (taken only while
// the local gender is unset and not waiting to be sent), and each choice sent after it is stored
// here; answers for another user or an older choice are dropped.
import { useEffect, useRef, useState } from "react";
import { normalizePeriodSettings, type PeriodSettings } from "../../calendar/dayMath";
import type { Account } from "../../tasks/workspaceTypes";

type Gender = PeriodSettings["gender"];

export interface GenderCallbacks {
  /** The signed-in user's id, or null. */
  userId?: string | null;
  /** Reads the profile's gender. */
  onFetchGender?: () => Promise<{ available: boolean; gender: Gender }>;
  /** Stores the gender on the profile; answers the stored gender. */
  onSyncGender?: (gender: Gender) => Promise<unknown>;
}

/** The backup journal's key of unsent period settings. */
const PERIOD_SETTINGS_KEY = "preferences\u0000periodSettings";

function hasUnsentSettings(account: Account): boolean {
  const dirty = (account.accountBackup as { dirty?: Record<string, unknown> } | undefined)?.dirty;
  return dirty !== undefined && Object.hasOwn(dirty, PERIOD_SETTINGS_KEY);
}

export function useGenderSync(
  { userId = null, onFetchGender, onSyncGender }: GenderCallbacks,
  gender: Gender,
  onUpdateAccount: (change: (account: Account) => Account) => void,
) {
  const [working, setWorking] = useState(false);
  const [failed, setFailed] = useState(false);
  const generation = useRef(0);
  const currentUser = useRef(userId);
  currentUser.current = userId;

  useEffect(() => {
    if (!userId || !onFetchGender) return;
    let live = true;
    onFetchGender().then(
      (answer) => {
        if (!live || currentUser.current !== userId) return;
        if (!answer.available || answer.gender === null) return;
        onUpdateAccount((account) => {
          const settings = normalizePeriodSettings(account.periodSettings);
          if (settings.gender !== null || hasUnsentSettings(account)) return account;
          return { ...account, periodSettings: { ...settings, gender: answer.gender } };
        });
      },
      () => {},
    );
    return () => {
      live = false;
    };
    // Once per user.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [userId]);

  const send = (next: Gender) => {
    if (!userId || !onSyncGender) return;
    const mine = generation.current;
    setWorking(true);
    onSyncGender(next).then(
      () => {
        if (mine !== generation.current || currentUser.current !== userId) return;
        setWorking(false);
      },
      () => {
        if (mine !== generation.current || currentUser.current !== userId) return;
        setWorking(false);
        setFailed(true);
      },
    );
  };

  /** Stores a new choice at once, then sends it. */
  const choose = (next: Gender, store: (gender: Gender) => void) => {
    if (next === gender) return;
    generation.current += 1;
    setFailed(false);
    store(next);
    send(next);
  };

  const retry = () => {
    if (working) return;
    generation.current += 1;
    setFailed(false);
    send(gender);
  };

  return { working, failed, choose, retry };
}
