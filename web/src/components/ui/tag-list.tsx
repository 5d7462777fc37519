import { cn } from '../../lib/cn';

/** A module's tags as small display-only chips. */
export function TagList({ tags, className }: { tags: readonly string[]; className?: string }) {
  return (
    <ul className={cn('flex flex-wrap gap-1', className)}>
      {tags.map((tag) => (
        <li key={tag} className="rounded bg-muted px-1.5 py-0.5 text-[10px] text-muted-foreground">
          {tag}
        </li>
      ))}
    </ul>
  );
}
