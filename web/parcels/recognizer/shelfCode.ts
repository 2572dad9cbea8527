const SHELF_CODE =
  /^(?:[A-Za-z]{1,3}[0-9]{0,3}|[0-9]{1,3})[ \t]{0,4}[-_][ \t]{0,4}[0-9]{1,3}[ \t]{0,4}[-_][ \t]{0,4}(?:[0-9]{4,6}|[0-9]{1,2}[ \t]{0,4}[-_][ \t]{0,4}[0-9]{1,6})$/;

/** A shelf place such as 8-2-3021 or A1-3-2-15. */
export function isShelfCode(text: string): boolean {
  return SHELF_CODE.test(text.trim());
}
