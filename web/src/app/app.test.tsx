// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { toast } from 'sonner';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ANIMATIONS } from '../registry/animations';
import { appStore } from '../stores/app-store';
import { App } from './app';

// Stands in for a page that fails to render.
vi.mock('../pages/settings/settings-page', () => ({
  SettingsPage: () => {
    throw new Error('settings exploded');
  },
}));

beforeEach(() => {
  window.matchMedia = (() => ({ matches: false, addEventListener() {}, removeEventListener() {} })) as never;
  appStore.setState({ activePage: 'catalog', activeAnimId: null });
});
afterEach(cleanup);

describe('App', () => {
  it('replaces the whole shell by the error block and keeps the toasts working', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<App />);
    expect(screen.getByText(`${ANIMATIONS.length} 个已登记动画`)).toBeTruthy();

    act(() => appStore.getState().setPage('settings'));
    expect(screen.getByText('应用错误')).toBeTruthy();
    expect(screen.getByText('Error: settings exploded')).toBeTruthy();
    expect(screen.getByText('请重启应用重试，详情见控制台。')).toBeTruthy();
    expect(screen.queryByText('Lumifa')).toBeNull();
    expect(log).toHaveBeenCalledWith('[ErrorBoundary] render error:', expect.any(Error), expect.anything());

    act(() => void toast.error('收藏失败：x'));
    expect(await screen.findByText('收藏失败：x')).toBeTruthy();
  });
});
