// What the cloud client needs of the desktop shell: the sign-in listener and its events, the
// browser, the Apple confirmation and the local attachment store. Tests give their own.
import {
  cancelOAuthLoopback,
  isDesktop,
  onOAuthCallback,
  onOAuthTimeout,
  openExternal,
  reauthorizeApple,
  startOAuthLoopback,
} from "../shell/bridge";

export interface CloudPlatform {
  /** Inside the desktop shell (browser sign-in and the keyring need it). */
  isDesktop: boolean;
  startOAuthLoopback(): Promise<{ redirectUri: string }>;
  cancelOAuthLoopback(): Promise<void>;
  onOAuthCallback(handler: (url: string) => void): Promise<() => void>;
  onOAuthTimeout(handler: () => void): Promise<() => void>;
  openExternal(url: string): Promise<void>;
  reauthorizeApple(): Promise<unknown>;
  /** Removes every stored attachment of an owner. */
  purgeLocalAttachmentOwner(owner: string): Promise<void>;
}

export const defaultPlatform: CloudPlatform = {
  isDesktop,
  startOAuthLoopback,
  cancelOAuthLoopback,
  onOAuthCallback,
  onOAuthTimeout,
  openExternal,
  reauthorizeApple,
  // The attachment store is a chunk of its own, fetched only when an account is purged.
  purgeLocalAttachmentOwner: async (owner) => {
    const store = await import("../attachments/localAttachmentStore");
    await store.purgeLocalAttachmentOwner(owner);
  },
};
