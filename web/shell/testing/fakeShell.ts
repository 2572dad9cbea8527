import { vi } from "vitest";
import type { NativeChannel } from "../nativeChannel";

// A stand-in for the desktop shell's command channel, for tests: it records every call,
// answers the commands it was taught, and delivers events to the page's listeners.

type Handler = (args: Record<string, unknown>, bytes?: Uint8Array) => unknown;

export interface Call {
  command: string;
  args: Record<string, unknown>;
  bytes?: Uint8Array;
}

export interface FakeShell {
  calls: Call[];
  answer(command: string, handler: Handler): void;
  emit(event: string, payload?: unknown): void;
  commands(): string[];
}

export function installFakeShell(): FakeShell {
  const handlers = new Map<string, Handler>();
  const listeners = new Map<string, Set<(message: { event: string; payload: unknown }) => void>>();
  const calls: Call[] = [];
  const channel: NativeChannel = {
    async invoke(command, args = {}, bytes) {
      calls.push(bytes === undefined ? { command, args } : { command, args, bytes });
      return (await handlers.get(command)?.(args, bytes)) ?? null;
    },
    async listen(event, handler) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event)!.add(handler);
      return () => {
        listeners.get(event)?.delete(handler);
      };
    },
  };
  // Under jsdom the window is the global object and keeps its document; elsewhere a bare
  // window object carries the channel.
  if (typeof document === "undefined") vi.stubGlobal("window", { __VELLACOR__: channel });
  else vi.stubGlobal("__VELLACOR__", channel);
  return {
    calls,
    answer: (command, handler) => handlers.set(command, handler),
    emit: (event, payload = null) => {
      for (const listener of [...(listeners.get(event) ?? [])]) listener({ event, payload });
    },
    commands: () => calls.map((call) => call.command),
  };
}

// Lets every pending promise callback run.
export function settle(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}
