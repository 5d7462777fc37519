// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, removeFakeShell } from '../host/testing/fake-shell';
import { appStore } from '../stores/app-store';
import { TitleBar } from './title-bar';

const flush = () => act(async () => {});
const button = (label: string) => screen.getByRole('button', { name: label });

beforeEach(() => appStore.setState({ activePage: 'catalog', activeAnimId: null }));
afterEach(() => {
  cleanup();
  removeFakeShell();
});

describe('TitleBar', () => {
  it('marks only the bar itself as the drag region', () => {
    render(<TitleBar />);
    const marked = document.querySelectorAll('[data-drag-region]');
    expect(marked).toHaveLength(1);
    expect(marked[0].getAttribute('data-drag-region')).toBe('true');
    expect(marked[0].textContent).toMatch(/^Lumifa/);
  });

  it.each([
    ['the viewer with a known module', 'viewer', 'fig-cutting-tool-speed', '切削刀具材料切削速度趋势'],
    ['the viewer with an unknown module', 'viewer', 'no-such-module', null],
    ['the viewer without a module', 'viewer', null, null],
    ['another page', 'settings', null, null],
  ] as const)('shows the breadcrumb on %s', (_, page, id, title) => {
    appStore.setState({ activePage: page, activeAnimId: id });
    render(<TitleBar />);
    const crumb = title ? screen.queryByTitle(title) : null;
    expect(screen.queryByText('/') !== null).toBe(title !== null);
    if (title) expect(crumb?.textContent).toBe(title);
  });

  it('does nothing outside the host, keeping both flags false', async () => {
    render(<TitleBar />);
    for (const label of ['置顶窗口', '最小化', '最大化', '关闭']) fireEvent.click(button(label));
    await flush();
    expect(button('置顶窗口')).toBeTruthy();
    expect(button('最大化')).toBeTruthy();
  });

  it('starts from the window state, follows maximize through resizes and the pin through the window manager', async () => {
    const shell = installFakeShell();
    shell.win.isMaximized.mockResolvedValue(true);
    shell.win.isAlwaysOnTop.mockResolvedValue(true);
    const view = render(<TitleBar />);
    await flush();
    expect(button('还原')).toBeTruthy();
    expect(button('取消置顶')).toBeTruthy();

    shell.win.isMaximized.mockResolvedValue(false);
    shell.fireResized();
    await flush();
    expect(button('最大化')).toBeTruthy();

    // Unpinned by a desktop shortcut, not by the page.
    shell.win.isAlwaysOnTop.mockResolvedValue(false);
    shell.firePinChanged();
    await flush();
    expect(button('置顶窗口')).toBeTruthy();

    view.unmount();
    expect(shell.unlisten).toHaveBeenCalledTimes(2);
  });

  it('runs the window operations', async () => {
    const shell = installFakeShell();
    render(<TitleBar />);
    await flush();
    fireEvent.click(button('最小化'));
    fireEvent.click(button('最大化'));
    fireEvent.click(button('关闭'));
    expect(shell.win.minimize).toHaveBeenCalledOnce();
    expect(shell.win.toggleMaximize).toHaveBeenCalledOnce();
    expect(shell.win.destroy).toHaveBeenCalledOnce();
  });

  it('changes the pin only after the window confirms', async () => {
    const shell = installFakeShell();
    render(<TitleBar />);
    await flush();
    shell.win.setAlwaysOnTop.mockRejectedValueOnce('refused');
    fireEvent.click(button('置顶窗口'));
    await flush();
    expect(shell.win.setAlwaysOnTop).toHaveBeenLastCalledWith(true);
    expect(button('置顶窗口')).toBeTruthy();

    fireEvent.click(button('置顶窗口'));
    await flush();
    fireEvent.click(button('取消置顶'));
    await flush();
    expect(shell.win.setAlwaysOnTop).toHaveBeenLastCalledWith(false);
    expect(button('置顶窗口')).toBeTruthy();
  });

  it('ends the resize and pin subscriptions that the shell confirms only after unmount', async () => {
    const shell = installFakeShell();
    const view = render(<TitleBar />);
    view.unmount();
    expect(shell.unlisten).not.toHaveBeenCalled();
    await flush();
    expect(shell.unlisten).toHaveBeenCalledTimes(2);
  });
});
