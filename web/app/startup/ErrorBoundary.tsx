import { Component, type ErrorInfo, type ReactNode } from "react";
import { quitDesktop } from "../../shell/bridge";
import type { WorkspaceStore } from "../../tasks/store/workspaceStore";
import { ErrorScreen } from "./ErrorScreen";

interface Props {
  store: WorkspaceStore;
  children: ReactNode;
}

// Shows its children until one of them fails to render, then a screen that reloads the
// page (after trying to store every change) or quits.
export class ErrorBoundary extends Component<Props, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: Error, info: ErrorInfo) {
    console.error("Vellacor render error", error, info.componentStack);
  }

  private reload = async () => {
    // A failed write must not keep the user from reloading.
    await this.props.store.flush().catch(() => false);
    location.reload();
  };

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <ErrorScreen
        kind="render"
        onPrimary={() => void this.reload()}
        onQuit={() => void quitDesktop()}
      />
    );
  }
}
