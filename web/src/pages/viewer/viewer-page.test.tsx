// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from '../../host/testing/fake-shell';
import { appStore } from '../../stores/app-store';
import { dataUrlPayload, exportFileName } from './export-message';
import { ViewerPage } from './viewer-page';

const TOOLTIP = '导出为高清 PNG（内容自适应、无大留白，采用当前图内文字位置）';
const PNG = 'data:image/png;base64,iVBORw0KGgo=';

function openViewer(id: string | null) {
  appStore.setState({ activePage: 'viewer', activeAnimId: id });
  render(<ViewerPage />);
}

const exportButton = () => screen.getByTitle(TOOLTIP) as HTMLButtonElement;
const frame = () => document.querySelector('iframe')!;
const advance = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

/** Delivers a window message as if `source` had posted it. */
function message(data: unknown, source: Window | null = frame().contentWindow) {
  act(() => void window.dispatchEvent(new MessageEvent('message', { data, source })));
}
const result = (extra: object) => message({ type: 'lf-export-png-result', module: 'fig-cutting-tool-speed', ...extra });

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
    expect(frame().getAttribute('src')).toBe('animations/microscope-3d/index.html');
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
    ['ok false', { ok: false, dataUrl: null }],
    ['no data URL', { ok: true, dataUrl: null }],
    ['an empty data URL', { ok: true, dataUrl: '' }],
    ['a data URL that is no text', { ok: true, dataUrl: 42 }],
  ])('fails at once on a result with %s', (_, extra) => {
    const shell = installFakeShell();
    openViewer('fig-cutting-tool-speed');
    fireEvent.click(exportButton());
    result(extra);
    expect(exportButton().textContent).toBe('✗ 导出失败');
    expect(shell.invoke).not.toHaveBeenCalledWith('export_png', expect.anything());
    advance(10_000);
    expect(exportButton().textContent).toBe('导出图片');
  });

  it('ignores results from any window but the frame, and other message types', () => {
    const shell = installFakeShell({ export_png: () => '/tmp/x.png' });
    openViewer('fig-cutting-tool-speed');
    fireEvent.click(exportButton());
    const other = document.body.appendChild(document.createElement('iframe')).contentWindow;
    message({ type: 'lf-export-png-result', ok: true, dataUrl: PNG }, window);
    message({ type: 'lf-export-png-result', ok: true, dataUrl: PNG }, other);
    message({ type: 'lf-export-png-result', ok: true, dataUrl: PNG }, null);
    message({ type: 'lf-export-png', ok: true, dataUrl: PNG });
    message(null);
    message('lf-export-png-result');
    expect(shell.invoke).not.toHaveBeenCalledWith('export_png', expect.anything());
    advance(10_000);
    expect(exportButton().textContent).toBe('✗ 导出失败');
  });

  it('saves through the host under the title, staying busy while the dialog is open', async () => {
    const save = deferred<string>();
    const shell = installFakeShell({ export_png: () => save.promise });
    openViewer('fig-cutting-tool-speed');
    fireEvent.click(exportButton());
    result({ ok: true, dataUrl: PNG });
    expect(shell.invoke).toHaveBeenCalledWith('export_png', { name: '切削刀具材料切削速度趋势.png', data: 'iVBORw0KGgo=' });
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
    result({ ok: true, dataUrl: PNG });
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
    result({ ok: true, dataUrl: PNG });
    await flush();
    expect(shell.invoke).toHaveBeenCalledWith('export_png', expect.objectContaining({ data: 'iVBORw0KGgo=' }));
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

  it('downloads the image outside the host', () => {
    const clicks: { href: string; download: string; attached: boolean }[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicks.push({ href: this.href, download: this.download, attached: this.isConnected });
    });
    openViewer('fig-cutting-tool-speed');
    fireEvent.click(exportButton());
    result({ ok: true, dataUrl: PNG });
    expect(clicks).toEqual([{ href: PNG, download: '切削刀具材料切削速度趋势.png', attached: true }]);
    expect(document.querySelector('a[download]')).toBeNull();
    expect(exportButton().textContent).toBe('✓ 已导出');
  });

  it('fails when the download is refused', () => {
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => {
      throw new Error('blocked');
    });
    openViewer('fig-cutting-tool-speed');
    fireEvent.click(exportButton());
    result({ ok: true, dataUrl: PNG });
    expect(exportButton().textContent).toBe('✗ 导出失败');
    expect(document.querySelector('a[download]')).toBeNull();
  });
});

describe('export message helpers', () => {
  it.each([
    [PNG, 'iVBORw0KGgo='],
    ['data:image/png;base64,AAAA,BBBB', 'AAAA'],
    ['data:image/png;base64,', ''],
    ['no comma at all', ''],
  ])('takes the payload of %j', (url, payload) => {
    expect(dataUrlPayload(url)).toBe(payload);
  });

  it.each([
    ['切削刀具材料切削速度趋势', 'fig-x', '切削刀具材料切削速度趋势.png'],
    [undefined, 'fig-x', 'fig-x.png'],
    [undefined, undefined, '图表.png'],
  ])('names the file from title %j and module %j', (title, module, name) => {
    expect(exportFileName(title, module)).toBe(name);
  });
});
