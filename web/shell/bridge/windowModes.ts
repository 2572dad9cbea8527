import { invoke } from "./native";
import { isDesktop, isMacOS } from "./platform";
import { nativeWindow, type Bounds, type LogicalSize } from "./windowOps";

const COMPANION_SIZE: LogicalSize = { width: 180, height: 210 };
const WORKSPACE_MIN_SIZE: LogicalSize = { width: 760, height: 540 };
const COMPACT_SIZE: LogicalSize = { width: 180, height: 210 };
const ROOMY_MIN_SIZE: LogicalSize = { width: 360, height: 520 };
const ROOMY_SIZE: LogicalSize = { width: 400, height: 650 };

// The workspace window's size when companion mode last began, when it was big enough.
let rememberedSize: LogicalSize = { width: 1180, height: 780 };
let wasMaximized = false;

export async function setAlwaysOnTop(on: boolean): Promise<void> {
  if (isDesktop) await nativeWindow.setAlwaysOnTop(on);
}

export async function startDragging(): Promise<void> {
  if (isDesktop) await nativeWindow.startDragging();
}

export async function minimizeWindow(): Promise<void> {
  if (isDesktop) await nativeWindow.minimize();
}

export async function toggleMaximize(): Promise<void> {
  if (isDesktop) await nativeWindow.toggleMaximize();
}

// Asks the window to close; the close guard decides what happens.
export async function closeWindow(): Promise<void> {
  if (isDesktop) await nativeWindow.close();
}

async function showWindowButtons(visible: boolean): Promise<void> {
  if (!isMacOS) return;
  try {
    await invoke("set_window_buttons", { visible });
  } catch {
    // The buttons are a nicety; the mode change goes on without them.
  }
}

// Shrinks the main window to the small companion that stays on top of other windows.
export async function setCompanionMode(): Promise<void> {
  if (!isDesktop) return;
  wasMaximized = await nativeWindow.isMaximized();
  if (wasMaximized) await nativeWindow.unmaximize();
  const inner = await nativeWindow.innerSize();
  const size = { width: inner.width / inner.scaleFactor, height: inner.height / inner.scaleFactor };
  if (size.width >= WORKSPACE_MIN_SIZE.width && size.height >= WORKSPACE_MIN_SIZE.height) {
    rememberedSize = size;
  }
  await nativeWindow.setMinSize(COMPANION_SIZE);
  await nativeWindow.setSize(COMPANION_SIZE);
  await nativeWindow.setAlwaysOnTop(true);
  await showWindowButtons(false);
}

// Gives the main window back its workspace size, and its place on screen.
export async function setWorkspaceMode(alwaysOnTop = false): Promise<void> {
  if (!isDesktop) return;
  await showWindowButtons(true);
  await nativeWindow.setMinSize(WORKSPACE_MIN_SIZE);
  await nativeWindow.setSize(rememberedSize);
  await nativeWindow.setAlwaysOnTop(alwaysOnTop);
  if (wasMaximized) {
    await nativeWindow.maximize();
    return;
  }
  try {
    await clampIntoWorkArea();
  } catch {
    // A window left partly off screen can still be moved by hand.
  }
}

export async function setCompactMode(compact: boolean): Promise<void> {
  if (!isDesktop) return;
  await nativeWindow.setMinSize(compact ? COMPACT_SIZE : ROOMY_MIN_SIZE);
  await nativeWindow.setSize(compact ? COMPACT_SIZE : ROOMY_SIZE);
}

// One axis of the clamp: the window starts no earlier than the area and, when it fits,
// ends no later than the area; a window longer than the area starts where the area does.
function clampAxis(start: number, length: number, areaStart: number, areaLength: number) {
  return Math.max(areaStart, Math.min(start, areaStart + areaLength - length));
}

function clampIntoArea(window: Bounds, area: Bounds): { x: number; y: number } {
  return {
    x: clampAxis(window.x, window.width, area.x, area.width),
    y: clampAxis(window.y, window.height, area.y, area.height),
  };
}

async function clampIntoWorkArea(): Promise<void> {
  const area = await nativeWindow.workArea();
  if (!area) return;
  const bounds = await nativeWindow.outerBounds();
  const position = clampIntoArea(bounds, area);
  if (position.x !== bounds.x || position.y !== bounds.y) {
    await nativeWindow.setPosition(position);
  }
}
