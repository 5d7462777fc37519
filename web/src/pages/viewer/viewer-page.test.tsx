// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { Toaster } from 'sonner';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from '../../host/testing/fake-shell';
import { appStore } from '../../stores/app-store';
import { catalogStore } from '../../stores/catalog-store';
import { exportFileName } from './export-message';
import { ViewerPage } from './viewer-page';

const TOOLTIP = '导出为高清 PNG（内容自适应、无大留白，采用当前图内文字位置）';
// The first bytes of a PNG file, as a chart's export result carries them.
const PNG_BYTES = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const png = () => new Uint8Array(PNG_BYTES).buffer;

function openViewer(id: string | null) {
  appStore.setState({ activePage: 'viewer', activeAnimId: id });
  render(<ViewerPage />);
}

const exportButton = () => screen.getByTitle(TOOLTIP) as HTMLButtonElement;
const frame = () => document.querySelector('iframe')!;
const advance = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

/** Delivers a window message as if `source` had posted it. */
function message(data: unknown, source: Window | null = frame().contentWindow) {
  act(() => void window.dispatchEvent(new MessageEvent('message', { data, source, origin: window.location.origin })));
}
const result = (extra: object) => message({ type: 'lf-export-png-result', module: 'fig-cutting-tool-speed', ...extra });
const TITLE_NAME = '切削刀具材料切削速度趋势.png';
const savedBytes = (shell: ReturnType<typeof installFakeShell>) =>
  shell.invoke.mock.calls.filter(([cmd]) => cmd === 'export_png').map(([, args]) => ({ ...args, data: Array.from(args!.data as Uint8Array) }));

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((ok, fail) => ((resolve = ok), (reject = fail)));
  return { promise, resolve, reject };
}

/** Settles pending promise callbacks inside act, with fake timers running. */
const flush = () => act(async () => {});

beforeEach(() => {
  vi.useFakeTimers();
  // jsdom draws no canvas: the ink layer stays inert, as it does without a 2D context.
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
});
afterEach(() => {
  cleanup();
  document.body.innerHTML = '';
  removeFakeShell();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('viewer without a record', () => {
  it.each([null, 'no-such-module'])('shows the empty line for %j', (id) => {
    openViewer(id);
    expect(screen.getByText('未选择动画——请从目录页打开。')).toBeTruthy();
    expect(document.querySelector('iframe')).toBeNull();
  });
});

describe('viewer with a record', () => {
  it('frames the module document under its title, allowing full screen', () => {
    openViewer('microscope-3d');
    expect(frame().getAttribute('src')).toBe(`${location.origin}/animations/microscope-3d/index.html`);
    expect(frame().title).toBe('显微镜 3D 模型');
    expect(frame().allowFullscreen).toBe(true);
    expect(frame().hasAttribute('sandbox')).toBe(false);
  });

  it('offers export for figure modules only', () => {
    openViewer('geologic-24-hour-clock');
    expect(screen.queryByTitle(TOOLTIP)).toBeNull();
    cleanup();
    openViewer('fig-cutting-tool-speed');
    expect(exportButton().textContent).toBe('导出图片');
  });

  it('toggles the information panel, which is open again on the next visit', () => {
    openViewer('fig-cutting-tool-speed');
    const text = /每一次刀具材料革新/;
    expect(screen.queryByText(text)).toBeTruthy();
    fireEvent.click(screen.getByText('说明'));
    expect(screen.queryByText(text)).toBeNull();
    cleanup();
    openViewer('fig-cutting-tool-speed');
    expect(screen.queryByText(text)).toBeTruthy();
  });
});

describe('收藏', () => {
  const star = () => screen.getByRole('button', { name: /^(已)?收藏$/ });

  it.each([
    { before: [], answer: () => ['microscope-3d'], label: '已收藏', toast: null },
    { before: ['microscope-3d'], answer: () => [], label: '收藏', toast: null },
    { before: [], answer: () => Promise.reject('config.toml: 磁盘已满'), label: '收藏', toast: '收藏失败：config.toml: 磁盘已满' },
    { before: ['microscope-3d'], answer: () => Promise.reject(new Error('只读文件')), label: '已收藏', toast: '收藏失败：只读文件' },
  ])('starred $before, the host answering $label: the star as the file has it, failures said', async ({ before, answer, label, toast }) => {
    vi.useRealTimers(); // the toaster shows its toasts on a timer
    catalogStore.setState({ favorites: before });
    const shell = installFakeShell({ fav_toggle: answer });
    appStore.setState({ activePage: 'viewer', activeAnimId: 'microscope-3d' });
    render(
      <>
        <ViewerPage />
        <Toaster />
      </>,
    );
    fireEvent.click(star());
    await flush();
    expect(shell.invoke).toHaveBeenCalledWith('fav_toggle', { id: 'microscope-3d' });
    expect(star().textContent).toBe(label);
    if (toast) {
      expect(await screen.findByText(toast)).toBeTruthy();
    } else {
      expect(screen.queryByText(/收藏失败/)).toBeNull();
    }
  });
});

describe('export', () => {
  it('asks the frame for the image and fails after 10 s without an answer, then returns', () => {
    openViewer('fig-cutting-tool-speed');
    const post = vi.spyOn(frame().contentWindow!, 'postMessage');
    fireEvent.click(exportButton());
    expect(post).toHaveBeenCalledWith({ type: 'lf-export-png' }, window.location.origin);
    expect(exportButton().textContent).toBe('导出中…');
    expect(exportButton().disabled).toBe(true);
    advance(9_999);
    expect(exportButton().textContent).toBe('导出中…');
    advance(1);
    expect(exportButton().textContent).toBe('✗ 导出失败');
    advance(2_399);
    expect(exportButton().textContent).toBe('✗ 导出失败');
    advance(1);
    expect(exportButton().textContent).toBe('导出图片');
    expect(exportButton().disabled).toBe(false);
  });

  it.each([
    ['ok false', () => ({ ok: false, png: null })],
    ['no bytes', () => ({ ok: true, png: null })],
    ['empty bytes', () => ({ ok: true, png: new ArrayBuffer(0) })],
    ['bytes as text', () => ({ ok: true, png: 'iVBORw0KGgo=' })],
    ['bytes in a typed array instead of a buffer', () => ({ ok: true, png: new Uint8Array(PNG_BYTES) })],
    ['ok missing', () => ({ png: png() })],
  ])('fails at once on a result with %s', (_, extra) => {
    const shell = installFakeShell();
    openViewer('fig-cutting-tool-speed');
    fireEvent.click(exportButton());
    result(extra());
    expect(exportButton().textContent).toBe('✗ 导出失败');
    expect(shell.invoke).not.toHaveBeenCalledWith('export_png', expect.anything());
    advance(10_000);
    expect(exportButton().textContent).toBe('导出图片');
  });

  it('ignores, without an error, results from any window but the frame and messages that do not fit', () => {
    const shell = installFakeShell({ export_png: () => '/tmp/x.png' });
    openViewer('fig-cutting-tool-speed');
    fireEvent.click(exportButton());
    const other = document.body.appendChild(document.createElement('iframe')).contentWindow;
    const ok = () => ({ type: 'lf-export-png-result', ok: true, png: png() });
    for (const [data, source] of [
      [ok(), window],
      [ok(), other],
      [ok(), null],
      [{ ...ok(), type: 'lf-export-png' }, undefined],
      [{ ...ok(), type: 'lf-no-such-message' }, undefined],
      [[ok()], undefined],
      [null, undefined],
      [42, undefined],
      ['lf-export-png-result', undefined],
      [{ type: 'lf-stage-fullscreen', on: 'yes' }, undefined],
      [{ type: 'lf-export-done', status: 'saved' }, undefined],
    ] as [unknown, Window | null | undefined][]) {
      expect(() => message(data, source === undefined ? frame().contentWindow : source)).not.toThrow();
    }
    expect(shell.invoke).not.toHaveBeenCalledWith('export_png', expect.anything());
    advance(10_000);
    expect(exportButton().textContent).toBe('✗ 导出失败');
  });

  it('opens no dialog for a result nobody asked for, nor for a second result to one request', async () => {
    const shell = installFakeShell({ export_png: () => '/tmp/x.png' });
    openViewer('fig-cutting-tool-speed');
    result({ ok: true, png: png() });
    await flush();
    expect(shell.invoke).not.toHaveBeenCalledWith('export_png', expect.anything());
    expect(exportButton().textContent).toBe('导出图片');
    fireEvent.click(exportButton());
    result({ ok: true, png: png() });
    result({ ok: true, png: png() });
    await flush();
    expect(savedBytes(shell)).toHaveLength(1);
  });

  it('saves the bytes through the host under the title, staying busy while the dialog is open', async () => {
    const save = deferred<string>();
    const shell = installFakeShell({ export_png: () => save.promise });
    openViewer('fig-cutting-tool-speed');
    fireEvent.click(exportButton());
    result({ ok: true, png: png() });
    expect(savedBytes(shell)).toEqual([{ name: TITLE_NAME, data: PNG_BYTES }]);
    advance(30_000);
    expect(exportButton().textContent).toBe('导出中…');
    save.resolve('/home/u/切削刀具材料切削速度趋势.png');
    await flush();
    expect(exportButton().textContent).toBe('✓ 已导出');
    advance(2_400);
    expect(exportButton().textContent).toBe('导出图片');
  });

  it.each([
    ['a cancelled dialog', () => '', '导出图片'],
    ['a failed save', () => Promise.reject('写入文件失败：Permission denied'), '✗ 导出失败'],
  ])('shows %s', async (_, answer, label) => {
    installFakeShell({ export_png: answer });
    openViewer('fig-cutting-tool-speed');
    fireEvent.click(exportButton());
    result({ ok: true, png: png() });
    await flush();
    expect(exportButton().textContent).toBe(label);
    expect(exportButton().disabled).toBe(false);
  });

  it('still saves a result that arrives after the time-out, restarting the return timer', async () => {
    const shell = installFakeShell({ export_png: () => '/tmp/late.png' });
    openViewer('fig-cutting-tool-speed');
    fireEvent.click(exportButton());
    advance(10_000);
    expect(exportButton().textContent).toBe('✗ 导出失败');
    advance(1_000);
    result({ ok: true, png: png() });
    await flush();
    expect(savedBytes(shell)).toEqual([{ name: TITLE_NAME, data: PNG_BYTES }]);
    expect(exportButton().textContent).toBe('✓ 已导出');
    advance(1_400); // when the failure's own return would have fired
    expect(exportButton().textContent).toBe('✓ 已导出');
    advance(1_000);
    expect(exportButton().textContent).toBe('导出图片');
  });

  it('restarts the 10 s time-out on a new request', () => {
    openViewer('fig-cutting-tool-speed');
    fireEvent.click(exportButton());
    advance(10_000 + 2_400);
    fireEvent.click(exportButton());
    advance(9_000);
    expect(exportButton().textContent).toBe('导出中…');
    advance(1_000);
    expect(exportButton().textContent).toBe('✗ 导出失败');
  });

  describe('outside the host', () => {
    beforeEach(() => {
      URL.createObjectURL = vi.fn(() => 'blob:picture');
      URL.revokeObjectURL = vi.fn();
    });

    it('downloads the bytes under the title', () => {
      const clicks: { href: string; download: string; attached: boolean }[] = [];
      vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
        clicks.push({ href: this.href, download: this.download, attached: this.isConnected });
      });
      openViewer('fig-cutting-tool-speed');
      fireEvent.click(exportButton());
      result({ ok: true, png: png() });
      expect(clicks).toEqual([{ href: 'blob:picture', download: TITLE_NAME, attached: true }]);
      expect(document.querySelector('a[download]')).toBeNull();
      expect(exportButton().textContent).toBe('✓ 已导出');
      advance(4_000);
      expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:picture');
    });

    it('fails when the download is refused', () => {
      vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => {
        throw new Error('blocked');
      });
      openViewer('fig-cutting-tool-speed');
      fireEvent.click(exportButton());
      result({ ok: true, png: png() });
      expect(exportButton().textContent).toBe('✗ 导出失败');
      expect(document.querySelector('a[download]')).toBeNull();
    });
  });
});

describe("the chart's own export button", () => {
  it('is told that the viewer exports for it', () => {
    openViewer('fig-cutting-tool-speed');
    const post = vi.spyOn(frame().contentWindow!, 'postMessage');
    message({ type: 'lf-export-relay' });
    expect(post).toHaveBeenCalledWith({ type: 'lf-export-relay' }, window.location.origin);
  });

  it.each([
    ['saved', () => '/home/u/x.png', 'saved'],
    ['cancelled', () => '', 'cancelled'],
    ['refused by the host', () => Promise.reject('写入文件失败：Permission denied'), 'failed'],
  ])('runs the viewer export, under the title, and tells the frame it was %s', async (_, answer, status) => {
    const shell = installFakeShell({ export_png: answer });
    openViewer('fig-cutting-tool-speed');
    const post = vi.spyOn(frame().contentWindow!, 'postMessage');
    message({ type: 'lf-export-ask' });
    expect(post).toHaveBeenCalledWith({ type: 'lf-export-png' }, window.location.origin);
    expect(exportButton().textContent).toBe('导出中…');
    result({ ok: true, png: png() });
    await flush();
    expect(savedBytes(shell)).toEqual([{ name: TITLE_NAME, data: PNG_BYTES }]);
    expect(post).toHaveBeenLastCalledWith({ type: 'lf-export-done', status }, window.location.origin);
  });

  it('shares an export already running instead of starting a second one, and is told when the chart fails', () => {
    installFakeShell();
    openViewer('fig-cutting-tool-speed');
    const post = vi.spyOn(frame().contentWindow!, 'postMessage');
    fireEvent.click(exportButton());
    message({ type: 'lf-export-ask' });
    expect(post.mock.calls.filter(([m]) => (m as { type: string }).type === 'lf-export-png')).toHaveLength(1);
    result({ ok: false, png: null });
    expect(post).toHaveBeenLastCalledWith({ type: 'lf-export-done', status: 'failed' }, window.location.origin);
  });

  it('is not told about exports it did not ask for', async () => {
    installFakeShell({ export_png: () => '/tmp/x.png' });
    openViewer('fig-cutting-tool-speed');
    const post = vi.spyOn(frame().contentWindow!, 'postMessage');
    fireEvent.click(exportButton());
    result({ ok: true, png: png() });
    await flush();
    expect(post.mock.calls.map(([m]) => (m as { type: string }).type)).toEqual(['lf-export-png']);
  });
});

describe('export file name', () => {
  it.each([
    ['切削刀具材料切削速度趋势', 'fig-x', '切削刀具材料切削速度趋势.png'],
    [undefined, 'fig-x', 'fig-x.png'],
    [undefined, undefined, '图表.png'],
  ])('names the file from title %j and module %j', (title, module, name) => {
    expect(exportFileName(title, module)).toBe(name);
  });
});
