import { useEffect, useState } from 'react';
import { ChevronLeft, ChevronRight, Moon, X } from 'lucide-react';
import { Button } from '../../components/ui/button';
import { forwardedKey, listenRelay, plainKey, sendRelay, type ShowState } from '../../lib/show-relay';
import { presenterView, type ModuleCard } from './presenter-view-model';

const send = (key: ReturnType<typeof plainKey>) => sendRelay({ from: 'presenter', key });

function Picture({ card, label, className }: { card: ModuleCard; label: string; className: string }) {
  return (
    <figure className={`flex min-h-0 flex-col gap-1 ${className}`}>
      <figcaption className="text-xs text-muted-foreground">{label}</figcaption>
      {card.thumb ? (
        <img src={card.thumb} alt={card.title} className="min-h-0 w-full flex-1 rounded-md border bg-muted object-contain" />
      ) : (
        <div className="min-h-0 flex-1 rounded-md border border-dashed" />
      )}
      <p className="truncate text-sm font-medium">{card.title}</p>
    </figure>
  );
}

/**
 * The presenter window's page: the module shown and the next one, the notes, the elapsed time and
 * the clock, the position and the buttons. Every key pressed here goes to the show.
 */
export function PresenterViewPage() {
  const [show, setShow] = useState<ShowState | null>(null);
  const [now, setNow] = useState(() => new Date());

  useEffect(() => {
    const stop = listenRelay((message) => {
      if (message.from !== 'show') return;
      setShow('show' in message ? message.show : null);
    });
    sendRelay({ from: 'presenter', hello: true });
    return stop;
  }, []);

  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), 1000);
    return () => clearInterval(timer);
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (['Control', 'Alt', 'Shift', 'Meta'].includes(event.key)) return;
      // Alt+F4 and the like stay with the desktop; F5 must not reload this page.
      if (!event.altKey) event.preventDefault();
      sendRelay({ from: 'presenter', key: forwardedKey(event) });
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, []);

  if (!show)
    return (
      <div className="flex h-full items-center justify-center text-muted-foreground" data-testid="presenter-view">
        等待放映开始…
      </div>
    );

  const view = presenterView(show, now);
  return (
    <div className="flex h-full flex-col gap-3 bg-background p-4 text-foreground" data-testid="presenter-view">
      <header className="flex items-baseline gap-4">
        <h1 className="min-w-0 flex-1 truncate text-lg font-semibold">{show.lesson.name}</h1>
        <span className="text-lg tabular-nums" data-testid="presenter-position">
          {view.position}
        </span>
        <span className="text-lg tabular-nums" title="已用时间" data-testid="presenter-elapsed">
          已用 {view.elapsed}
        </span>
        <span className="text-2xl font-semibold tabular-nums" title="时钟" data-testid="presenter-clock">
          {view.clock}
        </span>
      </header>
      <main className="flex min-h-0 flex-1 gap-4">
        <div className="relative flex min-h-0 flex-[2] flex-col">
          <Picture card={view.current} label="当前" className="flex-1" />
          {view.cover && (
            <span className="absolute top-6 left-2 rounded bg-black/80 px-2 py-1 text-sm text-white" data-testid="presenter-cover">
              {view.cover}
            </span>
          )}
        </div>
        <div className="flex min-h-0 flex-1 flex-col gap-3">
          {view.next ? (
            <Picture card={view.next} label="下一个" className="h-2/5 shrink-0" />
          ) : (
            <div className="flex h-2/5 shrink-0 items-center justify-center rounded-md border border-dashed text-muted-foreground">
              最后一个动画
            </div>
          )}
          <section className="flex min-h-0 flex-1 flex-col gap-1">
            <h2 className="text-xs text-muted-foreground">备注</h2>
            <p className="min-h-0 flex-1 overflow-y-auto rounded-md border p-3 text-xl leading-relaxed whitespace-pre-wrap" data-testid="presenter-note">
              {view.note || <span className="text-base text-muted-foreground">（这个动画没有备注）</span>}
            </p>
          </section>
        </div>
      </main>
      <footer className="flex items-center justify-center gap-2">
        <Button variant="outline" onClick={() => send(plainKey('PageUp'))}>
          <ChevronLeft />
          上一个
        </Button>
        <Button onClick={() => send(plainKey('PageDown'))}>
          下一个
          <ChevronRight />
        </Button>
        <Button variant="outline" aria-pressed={show.screen === 'black'} onClick={() => send(plainKey('b'))}>
          <Moon />
          黑屏
        </Button>
        <Button variant="outline" onClick={() => send(plainKey('Escape'))}>
          <X />
          结束放映
        </Button>
      </footer>
    </div>
  );
}
