import { invoke, listen } from "./native";

// The operations of the shell on the calling page's own window. Sizes given to the shell
// are logical (device-independent) pixels; sizes and positions read from it are physical
// pixels, with the scale factor that converts between the two.

export interface LogicalSize {
  width: number;
  height: number;
}

export interface InnerSize {
  width: number;
  height: number;
  scaleFactor: number;
}

export interface Bounds {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface WindowOperations {
  setAlwaysOnTop(onTop: boolean): Promise<void>;
  startDragging(): Promise<void>;
  setMinSize(size: LogicalSize): Promise<void>;
  setSize(size: LogicalSize): Promise<void>;
  innerSize(): Promise<InnerSize>;
  outerBounds(): Promise<Bounds>;
  // The work area of the monitor the window is on, or null when it is on none.
  workArea(): Promise<Bounds | null>;
  setPosition(position: { x: number; y: number }): Promise<void>;
  isMaximized(): Promise<boolean>;
  maximize(): Promise<void>;
  unmaximize(): Promise<void>;
  minimize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  // Asks the window to close. The shell refuses the close and reports it as a close
  // request, which the page's close guard answers.
  close(): Promise<void>;
  onCloseRequested(handler: () => void): Promise<() => void>;
}

// The names the shell knows these operations and the close request by.
export const WINDOW_OPERATIONS = {
  setAlwaysOnTop: "window_set_always_on_top",
  startDragging: "window_start_dragging",
  setMinSize: "window_set_min_size",
  setSize: "window_set_size",
  innerSize: "window_inner_size",
  outerBounds: "window_outer_bounds",
  workArea: "window_work_area",
  setPosition: "window_set_position",
  isMaximized: "window_is_maximized",
  maximize: "window_maximize",
  unmaximize: "window_unmaximize",
  minimize: "window_minimize",
  toggleMaximize: "window_toggle_maximize",
  close: "window_close",
} as const;

export const CLOSE_REQUESTED_EVENT = "desktop-close-requested";

const op = WINDOW_OPERATIONS;

export const nativeWindow: WindowOperations = {
  setAlwaysOnTop: (onTop) => invoke(op.setAlwaysOnTop, { onTop }),
  startDragging: () => invoke(op.startDragging),
  setMinSize: ({ width, height }) => invoke(op.setMinSize, { width, height }),
  setSize: ({ width, height }) => invoke(op.setSize, { width, height }),
  innerSize: () => invoke(op.innerSize),
  outerBounds: () => invoke(op.outerBounds),
  workArea: () => invoke(op.workArea),
  setPosition: ({ x, y }) => invoke(op.setPosition, { x, y }),
  isMaximized: () => invoke(op.isMaximized),
  maximize: () => invoke(op.maximize),
  unmaximize: () => invoke(op.unmaximize),
  minimize: () => invoke(op.minimize),
  toggleMaximize: () => invoke(op.toggleMaximize),
  close: () => invoke(op.close),
  onCloseRequested: (handler) => listen(CLOSE_REQUESTED_EVENT, () => handler()),
};
