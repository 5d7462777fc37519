import type { ReactNode } from 'react';

/** The outline pill badge. */
export function Badge({ children }: { children: ReactNode }) {
  return (
    <span className="inline-flex w-fit shrink-0 items-center rounded-full border border-border px-2 py-0.5 text-xs font-medium whitespace-nowrap text-foreground transition-colors hover:bg-muted">
      {children}
    </span>
  );
}
