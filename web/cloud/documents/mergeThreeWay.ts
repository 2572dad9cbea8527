// The general three-way merge of account documents: records with ids merge by id, objects
// member by member, and a conflicting plain value keeps the local one.
import { FORBIDDEN_KEYS, isPlainObject, jsonEqual, safeCopy } from "./documentEquality";

const MAX_RECORDS = 500;

type Identified = Record<string, unknown> & { id: string };

function isIdentified(value: unknown): value is Identified {
  return isPlainObject(value) && typeof value.id === "string";
}

function mergeById(base: unknown[], local: Identified[], remote: Identified[]): unknown[] {
  const byId = (list: Identified[]) => new Map(list.map((element) => [element.id, element]));
  const baseIds = byId(base as Identified[]);
  const localIds = byId(local);
  const remoteIds = byId(remote);
  const ids = [...new Set([...remoteIds.keys(), ...localIds.keys()])];
  const merged = ids
    .filter((id) => !baseIds.has(id) || (localIds.has(id) && remoteIds.has(id)))
    .map((id) => mergeThreeWay(baseIds.get(id), localIds.get(id), remoteIds.get(id)));
  const createdAt = (value: unknown) =>
    isPlainObject(value) && typeof value.createdAt === "string" ? value.createdAt : "";
  merged.sort((a, b) => (createdAt(a) < createdAt(b) ? -1 : createdAt(a) > createdAt(b) ? 1 : 0));
  return merged.slice(-MAX_RECORDS);
}

export function mergeThreeWay(base: unknown, local: unknown, remote: unknown): unknown {
  if (jsonEqual(local, base)) return safeCopy(remote);
  if (jsonEqual(remote, base) || jsonEqual(local, remote)) return safeCopy(local);
  if (Array.isArray(local) && Array.isArray(remote)) {
    const baseList = Array.isArray(base) ? base : [];
    if ([...baseList, ...local, ...remote].every(isIdentified)) {
      return mergeById(baseList, local as Identified[], remote as Identified[]);
    }
    return safeCopy(local);
  }
  if (isPlainObject(local) && isPlainObject(remote)) {
    const baseObject = isPlainObject(base) ? base : {};
    const result: Record<string, unknown> = {};
    const keys = new Set([
      ...Object.keys(baseObject),
      ...Object.keys(local),
      ...Object.keys(remote),
    ]);
    for (const key of keys) {
      if (FORBIDDEN_KEYS.has(key)) continue;
      const member = mergeThreeWay(baseObject[key], local[key], remote[key]);
      if (member !== undefined) result[key] = member;
    }
    return result;
  }
  return safeCopy(local);
}
