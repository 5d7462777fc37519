import { LayoutGrid, MonitorPlay, Presentation, Settings, type LucideIcon } from 'lucide-react';
import { NAV_ORDER, useAppStore, type PageId } from '../stores/app-store';
import { cn } from '../lib/cn';

const NAV: Record<PageId, { label: string; icon: LucideIcon }> = {
  catalog: { label: '目录', icon: LayoutGrid },
  viewer: { label: '播放', icon: MonitorPlay },
  lessons: { label: '课堂', icon: Presentation },
  settings: { label: '设置', icon: Settings },
};

/** The page list on the left. */
export function NavBar() {
  const activePage = useAppStore((s) => s.activePage);
  const setPage = useAppStore((s) => s.setPage);
  return (
    <nav className="flex w-44 shrink-0 flex-col border-r bg-muted/20 p-2">
      <div className="mb-2 px-2 py-1 text-xs font-semibold tracking-wider text-muted-foreground uppercase">
        Lumifa
      </div>
      {NAV_ORDER.map((page) => {
        const { label, icon: Icon } = NAV[page];
        const active = page === activePage;
        return (
          <button
            key={page}
            type="button"
            aria-current={active ? 'page' : undefined}
            onClick={() => setPage(page)}
            className={cn(
              'flex items-center gap-2 rounded-md px-2 py-1.5 text-sm transition-colors',
              active ? 'bg-accent text-accent-foreground' : 'text-muted-foreground hover:bg-accent/40 hover:text-foreground',
            )}
          >
            <Icon className="size-4" aria-hidden />
            {label}
          </button>
        );
      })}
    </nav>
  );
}
