/** `count` tasks (a quarter recurring) around `today`, the same ones on every call. */
export function largeTaskList(today?: Date, count?: number): Record<string, unknown>[];
