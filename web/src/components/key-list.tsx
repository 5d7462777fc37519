import type { KeyHelp } from '../lib/key-help';

/** A list of keys, each with what it does; `prefix` goes before every description. */
export function KeyList({ keys, prefix = '' }: { keys: readonly KeyHelp[]; prefix?: string }) {
  return (
    <ul className="flex flex-col gap-2 text-xs">
      {keys.map(({ keys: pressed, description }) => (
        <li key={pressed.join('+') + description} className="flex items-center gap-2">
          <span className="flex shrink-0 gap-1">
            {pressed.map((key) => (
              <kbd key={key} className="rounded border bg-muted px-1.5 py-0.5 font-mono text-[10px] text-muted-foreground">
                {key}
              </kbd>
            ))}
          </span>
          <span className="text-muted-foreground">
            {prefix}
            {description}
          </span>
        </li>
      ))}
    </ul>
  );
}
