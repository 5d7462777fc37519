import { useState } from 'react';
import { Keyboard } from 'lucide-react';
import { KeyList } from '../../components/key-list';
import { Button } from '../../components/ui/button';
import { INK_KEYS_HELP, PRESENT_KEYS_HELP } from '../../lib/key-help';

/** The strip's "快捷键" button and the list of the presenting and ink keys it opens above the strip. */
export function PresentKeysHelp() {
  const [open, setOpen] = useState(false);
  return (
    <div className="relative">
      <Button variant="ghost" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
        <Keyboard />
        快捷键
      </Button>
      {open && (
        <div
          role="dialog"
          aria-label="授课快捷键"
          className="absolute right-0 bottom-full mb-2 flex w-max max-w-[80vw] flex-col gap-3 rounded-lg border bg-popover p-3 text-popover-foreground shadow-md"
        >
          <KeyList keys={PRESENT_KEYS_HELP} />
          <KeyList keys={INK_KEYS_HELP} />
        </div>
      )}
    </div>
  );
}
