import { useRef, useState } from 'react';

/**
 * A lesson's name that turns into a text field while renaming: Enter or leaving it saves, Esc
 * cancels. A name the host refuses stays in the field, to be corrected.
 */
export function LessonName({
  name,
  renaming,
  onRename,
  onDone,
  className,
}: {
  name: string;
  renaming: boolean;
  /** Stores the new name; resolves with whether the host took it. */
  onRename: (name: string) => Promise<boolean>;
  onDone: () => void;
  className?: string;
}) {
  const [text, setText] = useState(name);
  const saving = useRef(false);
  if (!renaming) return <span className={className}>{name}</span>;
  const finish = (save: boolean) => {
    if (!save || text === name) return onDone();
    if (saving.current) return;
    saving.current = true;
    void onRename(text).then((stored) => {
      saving.current = false;
      if (stored) onDone();
    });
  };
  return (
    <input
      autoFocus
      aria-label="课堂名称"
      value={text}
      onChange={(event) => setText(event.target.value)}
      onFocus={(event) => event.currentTarget.select()}
      onBlur={() => finish(true)}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === 'Enter') finish(true);
        if (event.key === 'Escape') finish(false);
      }}
      className="h-7 w-64 rounded-md border border-input bg-transparent px-2 text-sm outline-none focus-visible:border-ring focus-visible:ring-1 focus-visible:ring-ring"
    />
  );
}
