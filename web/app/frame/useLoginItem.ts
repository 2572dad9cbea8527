// Whether the program starts at login: unknown (null) until the shell answers once per
// frame, "unavailable" when it cannot tell.
import { useEffect, useState } from "react";
import { isDesktop } from "../../shell/bridge";
import { invoke } from "../../shell/bridge/native";

export type LoginItemState = boolean | "unavailable" | null;

export function useLoginItem() {
  const [state, setState] = useState<LoginItemState>(null);
  useEffect(() => {
    if (!isDesktop) return;
    let gone = false;
    invoke<boolean>("get_autostart").then(
      (enabled) => gone || setState(enabled === true),
      () => gone || setState("unavailable"),
    );
    return () => {
      gone = true;
    };
  }, []);
  return [state, setState] as const;
}
