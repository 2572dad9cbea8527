// What the backend says about shared parcels, checked before anything is shown or stored.
import { DesktopCloudError } from "../../cloud/cloudError";

export type ParcelOrigin = "clipboard" | "shortcut" | "share" | "notification" | "manual";

export interface SharedParcel {
  id: string;
  sourceTaskId: string;
  ownerId: string;
  ownerDisplayName: string;
  collectorId: string | null;
  collectorDisplayName: string | null;
  codes: string[];
  title: string;
  collected: boolean;
  revision: number;
  createdAt: string;
  updatedAt: string;
  station?: string;
  location?: string;
  source?: string;
  origin?: ParcelOrigin;
  collectedAt: string | null;
  expiresAt: string | null;
  collectedDate: string | null;
}

export interface IncomingShare {
  id: string;
  ownerId: string;
  ownerDisplayName: string;
  status: "pending" | "accepted";
}

export interface SharingSnapshotPage {
  parcels: SharedParcel[];
  nextCursor: string | null;
  recipientIds: string[];
  pendingRecipientIds: string[];
  incomingShares: IncomingShare[];
}

const ORIGINS = new Set(["clipboard", "shortcut", "share", "notification", "manual"]);
const ID = /^[0-9a-fA-F-]{36}$/;
const formatError = () => new DesktopCloudError("format");

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const isText = (value: unknown, max: number, nonEmpty = false): value is string =>
  typeof value === "string" && value.length <= max && (!nonEmpty || value !== "");
const isDateText = (value: unknown) =>
  isText(value, 64) && Number.isFinite(Date.parse(value as string));

export function validateSharedParcel(value: unknown): SharedParcel {
  if (!isObject(value)) throw formatError();
  const {
    id,
    sourceTaskId,
    ownerId,
    ownerDisplayName,
    collectorId,
    collectorDisplayName,
    codes,
    title,
    collected,
    revision,
  } = value;
  const validCodes =
    Array.isArray(codes) &&
    codes.length >= 1 &&
    codes.length <= 10 &&
    codes.every((code) => isText(code, 80) && code.trim() !== "") &&
    new Set(codes).size === codes.length;
  const valid =
    isText(id, 64, true) &&
    isText(sourceTaskId, 255, true) &&
    isText(ownerId, 64, true) &&
    isText(ownerDisplayName, 500) &&
    (collectorId === null || isText(collectorId, 64)) &&
    (collectorDisplayName === null || isText(collectorDisplayName, 500)) &&
    validCodes &&
    isText(title, 500) &&
    typeof collected === "boolean" &&
    Number.isSafeInteger(revision) &&
    (revision as number) >= 1 &&
    isDateText(value.createdAt) &&
    isDateText(value.updatedAt) &&
    ["station", "location", "source"].every(
      (member) => value[member] === undefined || isText(value[member], 500),
    ) &&
    (value.origin === undefined || ORIGINS.has(value.origin as string)) &&
    (collected
      ? isDateText(value.collectedAt) &&
        isDateText(value.expiresAt) &&
        typeof value.collectedDate === "string" &&
        /^\d{4}-\d{2}-\d{2}$/.test(value.collectedDate)
      : value.collectedAt === null &&
        value.expiresAt === null &&
        value.collectedDate === null &&
        collectorId === null);
  if (!valid) throw formatError();
  return structuredClone(value) as unknown as SharedParcel;
}

export function validateIdList(value: unknown): string[] {
  if (!Array.isArray(value) || value.length > 500) throw formatError();
  if (!value.every((id) => typeof id === "string" && ID.test(id))) throw formatError();
  if (new Set(value).size !== value.length) throw formatError();
  return [...value] as string[];
}

function validateIncomingShares(value: unknown): IncomingShare[] {
  if (!Array.isArray(value) || value.length > 500) throw formatError();
  const ids = new Set<string>();
  const owners = new Set<string>();
  return value.map((share) => {
    if (
      !isObject(share) ||
      typeof share.id !== "string" ||
      !ID.test(share.id) ||
      typeof share.ownerId !== "string" ||
      !ID.test(share.ownerId) ||
      !isText(share.ownerDisplayName, 500) ||
      (share.status !== "pending" && share.status !== "accepted") ||
      ids.has(share.id) ||
      owners.has(share.ownerId)
    ) {
      throw formatError();
    }
    ids.add(share.id);
    owners.add(share.ownerId);
    return {
      id: share.id,
      ownerId: share.ownerId,
      ownerDisplayName: share.ownerDisplayName,
      status: share.status,
    };
  });
}

/** One page of the sharing snapshot; another consent version is `server`, a bad page `format`. */
export function validateSnapshotPage(value: unknown): SharingSnapshotPage {
  if (!isObject(value) || value.consentVersion !== 1) throw new DesktopCloudError("server");
  if (!Array.isArray(value.parcels) || value.parcels.length > 100) throw formatError();
  if (value.nextCursor !== null && !isText(value.nextCursor, 64)) throw formatError();
  const recipientIds = validateIdList(value.recipientIds);
  const pendingRecipientIds = validateIdList(value.pendingRecipientIds);
  if (pendingRecipientIds.some((id) => recipientIds.includes(id))) throw formatError();
  return {
    parcels: value.parcels.map(validateSharedParcel),
    nextCursor: value.nextCursor as string | null,
    recipientIds,
    pendingRecipientIds,
    incomingShares: validateIncomingShares(value.incomingShares),
  };
}
