import { useEffect, useState, type MouseEvent, type ReactNode } from 'react';
import { Minus, Pin, PinOff, Square, X } from 'lucide-react';
import { hostWindow, isInHost } from '../host/shell';
import { findAnim } from '../registry/lookup';
import { useAppStore } from '../stores/app-store';
import { cn } from '../lib/cn';

const QUIET = 'text-muted-foreground hover:bg-accent/40 hover:text-foreground';

function WindowButton({
  label,
  onClick,
  className,
  children,
}: {
  label: string;
  onClick: () => void;
  className: string;
  children: ReactNode;
}) {
  const click = (event: MouseEvent) => {
    event.stopPropagation();
    onClick();
  };
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      onClick={click}
      className={cn(
        // The ring is drawn inside: the button reaches the window's top edge, which would clip it.
        'flex h-9 w-11 shrink-0 items-center justify-center transition-colors focus-visible:[outline-offset:-3px]',
        className,
      )}
    >
      {children}
    </button>
  );
}

/** Mirrors the window's maximize and always-on-top flags; both stay false outside the host. */
function useWindowFlags() {
  const [maximized, setMaximized] = useState(false);
  const [alwaysOnTop, setAlwaysOnTop] = useState(false);

  useEffect(() => {
    const win = isInHost() ? hostWindow() : null;
    if (!win) return;
    let alive = true;
    const unlisteners: (() => void)[] = [];
    const keep = (subscription: Promise<() => void>) =>
      subscription.then(
        (stop) => (alive ? unlisteners.push(stop) : stop()),
        () => {},
      );
    const syncMaximized = () =>
      win.isMaximized().then((value) => alive && setMaximized(value === true), () => {});
    const syncPinned = () =>
      win.isAlwaysOnTop().then((value) => alive && setAlwaysOnTop(value === true), () => {});
    syncMaximized();
    syncPinned();
    keep(win.onResized(syncMaximized));
    // The desktop can pin or unpin the window behind the page's back.
    keep(win.onAlwaysOnTopChanged(syncPinned));
    return () => {
      alive = false;
      for (const stop of unlisteners) stop();
    };
  }, []);

  return { maximized, alwaysOnTop, setAlwaysOnTop };
}

/** Runs a window operation inside the host; outside it the buttons do nothing. */
function withWindow(action: (win: NonNullable<ReturnType<typeof hostWindow>>) => Promise<unknown>) {
  const win = isInHost() ? hostWindow() : null;
  if (win) action(win).catch(() => {});
}

/** The custom title bar: the bar itself (not its children) is the window's drag region. */
export function TitleBar() {
  const { maximized, alwaysOnTop, setAlwaysOnTop } = useWindowFlags();
  const record = useAppStore((s) => (s.activePage === 'viewer' && s.activeAnimId ? findAnim(s.activeAnimId) : undefined));

  const togglePin = () =>
    withWindow(async (win) => {
      const next = !alwaysOnTop;
      await win.setAlwaysOnTop(next);
      setAlwaysOnTop(next);
    });

  return (
    <div
      data-drag-region="true"
      className="flex h-9 shrink-0 items-center gap-2 border-b bg-background px-3 select-none"
    >
      <span className="text-[13px] font-semibold">Lumifa</span>
      {record && (
        <>
          <span className="text-[13px] text-muted-foreground">/</span>
          <span title={record.title} className="max-w-[28rem] truncate text-[13px] text-muted-foreground">
            {record.title}
          </span>
        </>
      )}
      {/* No spacer element: the free stretch must belong to the bar to drag the window. */}
      <div className="ml-auto flex shrink-0">
        <WindowButton
          label={alwaysOnTop ? '取消置顶' : '置顶窗口'}
          onClick={togglePin}
          // On the accent, in the accent's own text colour: the accent alone as icon colour is too pale to see.
          className={alwaysOnTop ? 'bg-accent text-accent-foreground' : QUIET}
        >
          {alwaysOnTop ? <Pin className="size-4" /> : <PinOff className="size-4" />}
        </WindowButton>
        <WindowButton label="最小化" onClick={() => withWindow((w) => w.minimize())} className={QUIET}>
          <Minus className="size-4" />
        </WindowButton>
        <WindowButton
          label={maximized ? '还原' : '最大化'}
          onClick={() => withWindow((w) => w.toggleMaximize())}
          className={QUIET}
        >
          <Square className="size-3.5" />
        </WindowButton>
        <WindowButton
          label="关闭"
          onClick={() => withWindow((w) => w.destroy())}
          className="text-muted-foreground hover:bg-destructive hover:text-destructive-foreground"
        >
          <X className="size-4" />
        </WindowButton>
      </div>
    </div>
  );
}
