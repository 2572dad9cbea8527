// Reads a stored clock time such as "8:30" or "21:00".

const CLOCK_TIME = /^(\d{1,2}):(\d{2})$/;

/** The hour and minute of a text "H:MM" or "HH:MM"; anything else gives the defaults. */
export function parseClockTime(
  text: unknown,
  defaultHour: number,
  defaultMinute = 0,
): { hour: number; minute: number } {
  const match = typeof text === "string" ? CLOCK_TIME.exec(text.trim()) : null;
  if (match) {
    const hour = Number(match[1]);
    const minute = Number(match[2]);
    if (hour <= 23 && minute <= 59) return { hour, minute };
  }
  return { hour: defaultHour, minute: defaultMinute };
}
