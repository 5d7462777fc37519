import { ANIMATIONS } from '../registry/animations';
import { appLabel, useAppInfo } from '../host/use-app-info';

/** The bottom line: how many modules are registered, and the application's name and version. */
export function StatusBar() {
  const info = useAppInfo();
  return (
    <footer className="flex h-6 shrink-0 items-center gap-3 border-t bg-muted/40 px-3 text-[11px] text-muted-foreground">
      <span>{ANIMATIONS.length} 个已登记动画</span>
      <span className="ml-auto">{appLabel(info)}</span>
    </footer>
  );
}
