import { findAnim } from '../../registry/lookup';
import type { AnimMeta } from '../../registry/anim-meta';

/** The recently opened modules in the host's order; ids without a record are skipped. */
export function RecentsStrip({ recents, onOpen }: { recents: readonly string[]; onOpen: (id: string) => void }) {
  const records = recents.map(findAnim).filter((a): a is AnimMeta => a !== undefined);
  return (
    <div className="flex flex-wrap items-center gap-2 text-xs" data-testid="recents">
      <span className="text-muted-foreground">最近观看：</span>
      {records.map((anim) => (
        <button
          key={anim.id}
          type="button"
          onClick={() => onOpen(anim.id)}
          className="rounded-md border px-2 py-0.5 text-muted-foreground transition-colors hover:bg-accent/40 hover:text-foreground"
        >
          {anim.title}
        </button>
      ))}
    </div>
  );
}
