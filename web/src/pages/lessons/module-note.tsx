import { useRef, useState } from 'react';
import { MAX_NOTE_CHARS, noteChars } from '../../stores/lesson-list';

/**
 * A module's note in the lesson editor: its first line, or 「添加备注」, that opens a text field.
 * Leaving the field or Ctrl+Enter saves, Esc cancels; a note over MAX_NOTE_CHARS stays in the
 * field with its count in red, to be shortened.
 */
export function ModuleNote({ note, onSave }: { note: string; onSave: (note: string) => Promise<boolean> }) {
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState(note);
  const saving = useRef(false);
  const chars = noteChars(text);
  const tooLong = chars > MAX_NOTE_CHARS;

  if (!editing)
    return (
      <button
        type="button"
        data-note-preview
        onClick={() => {
          setText(note);
          setEditing(true);
        }}
        className="block max-w-full truncate text-left text-xs text-muted-foreground hover:text-foreground"
        title={note || undefined}
      >
        {note === '' ? '添加备注' : `备注：${note.split('\n')[0]}`}
      </button>
    );

  const finish = (save: boolean) => {
    if (!save || text === note) return setEditing(false);
    if (tooLong || saving.current) return;
    saving.current = true;
    void onSave(text).then((stored) => {
      saving.current = false;
      if (stored) setEditing(false);
    });
  };
  return (
    <div className="mt-1 flex flex-col gap-0.5" onDragStart={(event) => event.preventDefault()}>
      <textarea
        autoFocus
        aria-label="备注"
        aria-invalid={tooLong}
        value={text}
        rows={3}
        onChange={(event) => setText(event.target.value)}
        onBlur={() => finish(true)}
        onKeyDown={(event) => {
          event.stopPropagation();
          if (event.key === 'Escape') finish(false);
          if (event.key === 'Enter' && event.ctrlKey) finish(true);
        }}
        className="w-full resize-y rounded-md border border-input bg-transparent px-2 py-1 text-sm outline-none focus-visible:border-ring focus-visible:ring-1 focus-visible:ring-ring aria-invalid:border-destructive"
      />
      <span className={`self-end text-[11px] tabular-nums ${tooLong ? 'text-destructive' : 'text-muted-foreground'}`}>
        {tooLong ? `备注最多 ${MAX_NOTE_CHARS} 个字：` : ''}
        {chars} / {MAX_NOTE_CHARS}
      </span>
    </div>
  );
}
