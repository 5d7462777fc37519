// The shape of the bridge object the host injects into the top frame before any script runs.

/** Ends a subscription. */
export type Unlisten = () => void;

/** Window operations on the window that shows this document. */
export interface ShellWindow {
  minimize(): Promise<unknown>;
  toggleMaximize(): Promise<unknown>;
  isMaximized(): Promise<boolean>;
  isAlwaysOnTop(): Promise<boolean>;
  setAlwaysOnTop(value: boolean): Promise<unknown>;
  destroy(): Promise<unknown>;
  startDragging(): Promise<unknown>;
  onResized(handler: (event: unknown) => void): Promise<Unlisten>;
  /** Called when the window manager pins or unpins the window, whoever asked for it. */
  onAlwaysOnTopChanged(handler: (event: unknown) => void): Promise<Unlisten>;
}

/** An application event as the host delivers it to a listener. */
export interface ShellEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface ShellInternals {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  window: ShellWindow;
  event: { listen<T>(event: string, handler: (e: ShellEvent<T>) => void): Promise<Unlisten> };
}

declare global {
  interface Window {
    __SHELL_INTERNALS__?: ShellInternals;
  }
}

/** Returns the bridge object, or undefined in an ordinary browser. */
export function shellInternals(): ShellInternals | undefined {
  return typeof window === 'undefined' ? undefined : window.__SHELL_INTERNALS__;
}

/** Reports whether the page runs inside the Lumifa host. */
export function isInHost(): boolean {
  return shellInternals() !== undefined;
}

/** Returns the current window's operations inside the host, null outside it. */
export function hostWindow(): ShellWindow | null {
  return shellInternals()?.window ?? null;
}
