// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { Toaster } from 'sonner';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from '../../host/testing/fake-shell';
import { appStore } from '../../stores/app-store';
import { ViewerPage } from './viewer-page';

function openViewer(id: string) {
  appStore.setState({ activePage: 'viewer', activeAnimId: id });
  render(
    <>
      <ViewerPage />
      <Toaster />
    </>,
  );
}

const button = (text: RegExp | string) => screen.getByRole('button', { name: text }) as HTMLButtonElement;
const stage = () => document.querySelector('iframe')!.parentElement!;

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((ok, fail) => ((resolve = ok), (reject = fail)));
  return { promise, resolve, reject };
}

beforeEach(() => {
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
  vi.stubGlobal('ResizeObserver', class { observe() {} disconnect() {} });
});
afterEach(() => {
  cleanup();
  removeFakeShell();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('ink toggle', () => {
  it('批注 and the key I turn the layer on and off; typing in a field does not', () => {
    openViewer('xj-enterprise-map');
    const layer = () => document.querySelector<HTMLElement>('[data-ink-layer]')!;
    expect(layer().style.pointerEvents).toBe('none');
    expect(screen.queryByRole('toolbar', { name: '批注工具' })).toBeNull();

    fireEvent.click(button('批注'));
    expect(layer().style.pointerEvents).toBe('auto');
    expect(screen.getByRole('toolbar', { name: '批注工具' })).toBeTruthy();
    expect(layer().parentElement).toBe(stage());

    fireEvent.keyDown(window, { key: 'i' });
    expect(layer().style.pointerEvents).toBe('none');
    const field = document.body.appendChild(document.createElement('input'));
    fireEvent.keyDown(field, { key: 'i' });
    expect(layer().style.pointerEvents).toBe('none');
    fireEvent.keyDown(window, { key: 'I', shiftKey: true });
    expect(layer().style.pointerEvents).toBe('auto');
  });

  /** Delivers a key-down as the module frame reports it (from `origin`, by default the modules'). */
  const frameKey = (key: object, origin = window.location.origin) => {
    const source = document.querySelector('iframe')!.contentWindow;
    act(() => void window.dispatchEvent(new MessageEvent('message', { data: { type: 'lf-frame-key', ...key }, source, origin })));
  };

  it.each([
    ['I from the frame', { key: 'i', target: { tagName: 'CANVAS', type: null, editable: false } }, undefined, 'true'],
    ['I typed into a field of the frame', { key: 'i', target: { tagName: 'INPUT', type: 'search', editable: false } }, undefined, 'false'],
    ['I from another origin', { key: 'i' }, 'lumifa://elsewhere', 'false'],
    ['I without a key name', { key: 5 }, undefined, 'false'],
  ])('hears the ink key while a module frame has the focus: %s', (_, key, origin, pressed) => {
    openViewer('xj-enterprise-map');
    frameKey(key, origin);
    expect(button('批注').getAttribute('aria-pressed')).toBe(pressed);
  });

  it.each([
    ['goes back to the catalogue when the module has no use for it', false, 'catalog'],
    ['stays when the module holds it', true, 'viewer'],
  ])('Escape from the frame %s', (_, holdsEscape, page) => {
    openViewer('xj-enterprise-map');
    frameKey({ key: 'Escape', holdsEscape });
    expect(appStore.getState().activePage).toBe(page);
  });

  it('tells the frame the keys the viewer takes, and takes them back when it closes', () => {
    openViewer('xj-enterprise-map');
    const frame = document.querySelector('iframe')!.contentWindow!;
    const post = vi.spyOn(frame, 'postMessage').mockImplementation(() => {});
    act(() => void window.dispatchEvent(new MessageEvent('message', { data: { type: 'lf-keys-taken' }, source: frame, origin: window.location.origin })));
    const told = () => post.mock.calls.map(([m]) => m as { by: string; keys: string[] });
    expect(told().flatMap((m) => m.keys)).toEqual(expect.arrayContaining(['F5', 'Ctrl+1', 'i', 'Ctrl+z']));
    expect(post.mock.calls.every(([, origin]) => origin === window.location.origin)).toBe(true);
    const listeners = new Set(told().map((m) => m.by));
    post.mockClear();
    cleanup();
    expect(new Set(told().filter((m) => m.keys.length === 0).map((m) => m.by))).toEqual(listeners);
  });
});

describe('pictures of the stage', () => {
  it('are offered only inside the host', () => {
    openViewer('microscope-3d');
    expect(screen.queryByRole('button', { name: '截图' })).toBeNull();
    expect(screen.queryByRole('button', { name: '复制图片' })).toBeNull();
    cleanup();
    installFakeShell();
    openViewer('microscope-3d');
    expect(button('截图')).toBeTruthy();
    expect(button('复制图片')).toBeTruthy();
  });

  it('截图 sends the stage rectangle and the suggested name, busy until the dialog closes, the palette hidden', async () => {
    const saved = deferred<string>();
    const shell = installFakeShell({ capture_stage: () => saved.promise });
    openViewer('microscope-3d');
    vi.spyOn(stage(), 'getBoundingClientRect').mockReturnValue(DOMRect.fromRect({ x: 56, y: 90.5, width: 1344, height: 780 }));
    fireEvent.click(button('批注'));
    fireEvent.click(button('截图'));
    expect(button('截图中…').disabled).toBe(true);
    expect(button('复制图片').disabled).toBe(true);
    await waitFor(() =>
      expect(shell.invoke).toHaveBeenCalledWith('capture_stage', { x: 56, y: 90.5, width: 1344, height: 780, copy: false, name: '显微镜 3D 模型 截图.png' }),
    );
    expect(screen.queryByRole('toolbar', { name: '批注工具' })).toBeNull();
    await act(async () => saved.resolve('/home/u/显微镜 3D 模型 截图.png'));
    expect(button('✓ 已保存')).toBeTruthy();
    expect(screen.getByRole('toolbar', { name: '批注工具' })).toBeTruthy();
  });

  it('a cancelled dialog shows the idle label; a failure shows the host text in the tooltip', async () => {
    let answer: () => unknown = () => '';
    installFakeShell({ capture_stage: () => answer() });
    openViewer('fig-cutting-tool-speed');
    fireEvent.click(button('截图'));
    await waitFor(() => expect(button('截图').disabled).toBe(false));
    answer = () => Promise.reject('写入文件失败：Permission denied');
    fireEvent.click(button('截图'));
    await waitFor(() => expect(button('✗ 截图失败').title).toBe('写入文件失败：Permission denied'));
  });

  it('复制图片 copies and says so in a toast', async () => {
    const shell = installFakeShell({ capture_stage: () => ({ width: 1344, height: 780 }) });
    openViewer('materials-origin-map');
    fireEvent.click(button('复制图片'));
    await waitFor(() => expect(button('✓ 已复制')).toBeTruthy());
    expect(shell.invoke).toHaveBeenCalledWith('capture_stage', expect.objectContaining({ copy: true }));
    expect(shell.invoke.mock.calls.find(([cmd]) => cmd === 'capture_stage')![1]).not.toHaveProperty('name');
    expect(await screen.findByText('已复制到剪贴板')).toBeTruthy();
  });
});
