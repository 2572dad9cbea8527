// The store and the cloud client, for the page views that the frame loads on demand.
import { createContext, useContext } from "react";
import type { DesktopCloud } from "../cloud/desktopCloud";
import type { WorkspaceStore } from "../tasks/store/workspaceStore";

export interface FrameServices {
  store: WorkspaceStore;
  cloud: DesktopCloud;
}

export const FrameServicesContext = createContext<FrameServices | null>(null);

export function useFrameServices(): FrameServices {
  const services = useContext(FrameServicesContext);
  if (!services) throw new Error("useFrameServices outside the application frame");
  return services;
}
