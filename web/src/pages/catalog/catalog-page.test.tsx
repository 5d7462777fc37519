// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, removeFakeShell } from '../../host/testing/fake-shell';
import { appStore } from '../../stores/app-store';
import { catalogStore } from '../../stores/catalog-store';
import { CatalogPage } from './catalog-page';

const initialApp = appStore.getState();
const initialCatalog = catalogStore.getState();
const flush = () => act(async () => {});
const EMPTY = /^没有匹配「/;

beforeEach(() => {
  appStore.setState(initialApp, true);
  catalogStore.setState(initialCatalog, true);
  window.requestAnimationFrame = () => 0; // the paint mark is of no interest here
});
afterEach(() => {
  cleanup();
  removeFakeShell();
});

describe('CatalogPage', () => {
  it('shows no empty-state text before the first load has finished', async () => {
    let answer!: (prefs: unknown) => void;
    installFakeShell({ prefs_get: () => new Promise((ok) => (answer = ok)) });
    catalogStore.setState({ keyword: 'tetrahedron' });
    render(<CatalogPage />);
    expect(screen.queryByText(EMPTY)).toBeNull();
    expect(screen.getByText('更多动画制作中…')).toBeTruthy();
    answer({ favorites: [], recents: [] });
    await flush();
    expect(screen.getByText(EMPTY).textContent).toBe('没有匹配「tetrahedron」的动画——换个关键词或清除标签试试。');
  });

  it('quotes the keyword untrimmed', async () => {
    catalogStore.setState({ keyword: ' 无此内容 ', activeTag: '交互3D', loaded: true });
    render(<CatalogPage />);
    await flush();
    expect(screen.getByText(EMPTY).textContent).toBe('没有匹配「 无此内容 」的动画——换个关键词或清除标签试试。');
  });

  it('shows the recents label even when no recent id has a record', async () => {
    installFakeShell({ prefs_get: () => ({ favorites: [], recents: ['gone-module'] }) });
    render(<CatalogPage />);
    await flush();
    expect(screen.getByTestId('recents').textContent).toBe('最近观看：');
  });

  it('opens a card by Enter or Space on the card, while keys on its star toggle the favourite', async () => {
    const shell = installFakeShell({ prefs_get: () => ({ favorites: [], recents: [] }), fav_toggle: () => ['microscope-3d'] });
    render(<CatalogPage />);
    await flush();
    const card = document.querySelector<HTMLElement>('[data-anim-id="microscope-3d"]')!;
    const star = card.querySelector('button')!;

    fireEvent.keyDown(star, { key: 'Enter' });
    fireEvent.keyDown(star, { key: ' ' });
    expect(appStore.getState().activePage).toBe('catalog');

    const enter = fireEvent.keyDown(card, { key: 'Enter' });
    expect(enter).toBe(false); // default cancelled
    expect(appStore.getState()).toMatchObject({ activePage: 'viewer', activeAnimId: 'microscope-3d' });

    appStore.getState().backToCatalog();
    fireEvent.keyDown(card, { key: 'a' });
    expect(appStore.getState().activePage).toBe('catalog');
    fireEvent.keyDown(card, { key: ' ' });
    expect(appStore.getState().activeAnimId).toBe('microscope-3d');
    expect(shell.invoke).toHaveBeenCalledWith('recent_touch', { id: 'microscope-3d' });
  });
});
