// The command channel the desktop shell installs in every page before the page's own
// scripts run. Its presence tells the page that it runs inside the shell.
export interface NativeChannel {
  invoke(command: string, args?: Record<string, unknown>, bytes?: Uint8Array): Promise<unknown>;
  listen(
    event: string,
    handler: (event: { event: string; payload: unknown }) => void,
  ): Promise<() => void>;
}

declare global {
  interface Window {
    __VELLACOR__?: NativeChannel;
  }
}

export function nativeChannel(): NativeChannel | undefined {
  return typeof window === "undefined" ? undefined : window.__VELLACOR__;
}
