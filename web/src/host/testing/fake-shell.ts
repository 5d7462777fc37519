// A scriptable stand-in for the host's bridge object, for component and store tests.
import { vi } from 'vitest';
import type { ShellInternals } from '../shell';

type Handler = (args: Record<string, unknown>) => unknown;

/** Installs a fake bridge whose commands answer through `handlers`; returns it with its spies. */
export function installFakeShell(handlers: Record<string, Handler> = {}) {
  let resized: (() => void) | undefined;
  let pinChanged: (() => void) | undefined;
  const unlisten = vi.fn();
  const win = {
    minimize: vi.fn(async () => {}),
    toggleMaximize: vi.fn(async () => {}),
    isMaximized: vi.fn(async () => false),
    isAlwaysOnTop: vi.fn(async () => false),
    setAlwaysOnTop: vi.fn(async (_value: boolean) => {}),
    destroy: vi.fn(async () => {}),
    startDragging: vi.fn(async () => {}),
    onResized: vi.fn(async (handler: () => void) => {
      resized = handler;
      return unlisten;
    }),
    onAlwaysOnTopChanged: vi.fn(async (handler: () => void) => {
      pinChanged = handler;
      return unlisten;
    }),
  };
  const invoke = vi.fn(async (cmd: string, args: Record<string, unknown> = {}) => {
    const handler = handlers[cmd];
    if (!handler) throw `Command ${cmd} not found`;
    return handler(args);
  });
  const shell: ShellInternals = { invoke, window: win };
  window.__SHELL_INTERNALS__ = shell;
  return { invoke, win, unlisten, fireResized: () => resized?.(), firePinChanged: () => pinChanged?.() };
}

/** Removes the fake bridge again. */
export function removeFakeShell() {
  delete window.__SHELL_INTERNALS__;
}
