import { nativeChannel } from "../nativeChannel";

// Runs one native command. A command's own failure rejects with its sentence unchanged.
// Outside the desktop shell there is nothing to call, so the call fails.
export function invoke<T = unknown>(
  command: string,
  args: Record<string, unknown> = {},
  bytes?: Uint8Array,
): Promise<T> {
  const channel = nativeChannel();
  if (!channel) {
    return Promise.reject(new Error(`Command ${command} needs the desktop application.`));
  }
  return channel.invoke(command, args, bytes) as Promise<T>;
}

// Listens for one native event; resolves with the function that stops listening.
export function listen<T = unknown>(
  event: string,
  handler: (payload: T) => void,
): Promise<() => void> {
  const channel = nativeChannel();
  if (!channel) return Promise.resolve(() => {});
  return channel.listen(event, (message) => handler(message.payload as T));
}
