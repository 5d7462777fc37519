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

  it('hears I while a module frame has the focus', () => {
    openViewer('xj-enterprise-map');
    const frame = document.querySelector('iframe')!;
    fireEvent.load(frame);
    const inner = frame.contentWindow as Window & typeof globalThis;
    act(() => void inner.dispatchEvent(new inner.KeyboardEvent('keydown', { key: 'i' })));
    expect(button('批注').getAttribute('aria-pressed')).toBe('true');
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
