import type { ReactNode } from 'react';

/** A settings card: title, optional description and content. */
export function Card({ title, description, children }: { title: string; description?: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-4 rounded-xl border bg-card py-4 text-card-foreground shadow-sm">
      <header className="flex flex-col gap-1 px-4">
        <h2 className="text-sm leading-none font-semibold">{title}</h2>
        {description && <p className="text-xs text-muted-foreground">{description}</p>}
      </header>
      <div className="px-4">{children}</div>
    </section>
  );
}
