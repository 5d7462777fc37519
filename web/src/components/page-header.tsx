/** A page's title with its one-line subtitle. */
export function PageHeader({ title, subtitle }: { title: string; subtitle: string }) {
  return (
    <header>
      <h1 className="text-base font-semibold">{title}</h1>
      <p className="mt-0.5 text-xs text-muted-foreground">{subtitle}</p>
    </header>
  );
}
