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
  const listeners = new Map<string, Set<(e: { event: string; payload: unknown }) => void>>();
  const event = {
    listen: vi.fn(async (name: string, handler: (e: { event: string; payload: unknown }) => void) => {
      if (!listeners.has(name)) listeners.set(name, new Set());
      listeners.get(name)!.add(handler);
      return () => listeners.get(name)?.delete(handler);
    }),
  } as ShellInternals['event'];
  const shell: ShellInternals = { invoke, window: win, event };
  window.__SHELL_INTERNALS__ = shell;
  /** Delivers an application event to its listeners, as the host does. */
  const fireEvent = (name: string, payload: unknown) => listeners.get(name)?.forEach((h) => h({ event: name, payload }));
  return { invoke, win, unlisten, fireResized: () => resized?.(), firePinChanged: () => pinChanged?.(), fireEvent };
}

/** Removes the fake bridge again. */
export function removeFakeShell() {
  delete window.__SHELL_INTERNALS__;
}
