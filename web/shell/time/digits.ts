// Numbers written with leading zeros, as dates and times are: `digits(7, 2)` is "07". Written
// without `padStart`, which the web view runs two to three times slower once warm, as every
// list of tasks writes thousands of day keys.

/** A whole number of at least `width` digits, zeros first. */
export function digits(value: number, width = 2): string {
  let text = String(value);
  while (text.length < width) text = `0${text}`;
  return text;
}
