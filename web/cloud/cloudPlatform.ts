// What the cloud client needs of the desktop shell: the sign-in listener and its events, the
// browser, the Apple confirmation and the local attachment store. Tests give their own.
import {
  cancelOAuthLoopback,
  isDesktop,
  onOAuthCallback,
  onOAuthTimeout,
  reauthorizeApple,
  startOAuthLoopback,
} from "../shell/bridge";
import { invoke } from "../shell/bridge/native";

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
  // The shell admits the sign-in page of exactly the configured backend origins.
  openExternal: (url) => invoke("open_external", { url }),
  reauthorizeApple,
  // The attachment store is a chunk of its own, fetched only when an account is purged.
  purgeLocalAttachmentOwner: async (owner) => {
    const store = await import("../attachments/localAttachmentStore");
    await store.purgeLocalAttachmentOwner(owner);
  },
};
