import { useState, type RefObject } from 'react';
import { PenLine } from 'lucide-react';
import { Button } from '../components/ui/button';
import { runInkCommand, useInkKeys } from './ink-keys';
import { inkDocument } from './ink-store';

/**
 * Ink on or off over `container`, with the ink's keys (I, and while on the pen's colours, the
 * highlighter, clearing and undo/redo of `moduleId`'s ink) from the top document and the
 * container's frames, looked up again when `frameKey` changes.
 */
export function useInkControl(container: RefObject<HTMLElement | null>, moduleId: string, frameKey: unknown = moduleId) {
  const [inkOn, setInkOn] = useState(false);
  useInkKeys(container, frameKey, inkOn, (command) => {
    if (command.type === 'toggle') setInkOn((on) => !on);
    else runInkCommand(command, inkDocument(moduleId));
  });
  return { inkOn, setInkOn, toggle: () => setInkOn((on) => !on) };
}

/** The "批注" button, lit while ink is on. */
export function InkToggle({ on, onToggle }: { on: boolean; onToggle: () => void }) {
  return (
    <Button
      variant="ghost"
      aria-pressed={on}
      title="批注（I）"
      // Lit while on: the stage then takes no pointer input, which the teacher must see.
      className={on ? 'bg-accent text-accent-foreground hover:bg-accent' : undefined}
      onClick={onToggle}
    >
      <PenLine />
      批注
    </Button>
  );
}
