import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { toast } from 'sonner';
import { errorText } from '../lib/error-text';
import { useLessonsStore } from '../stores/lessons-store';
import { addToLesson, loadLessons } from '../stores/lessons';

interface AddToLessonMenuProps {
  animId: string;
  /** Draws the button that opens the menu. */
  trigger: (props: { onClick: (event: React.MouseEvent<HTMLElement>) => void; 'aria-expanded': boolean; 'aria-haspopup': 'menu' }) => ReactNode;
}

/** Adds a module to a lesson, confirmed by a toast; failures show the host's text. */
export function addModuleToLesson(index: number | 'new', id: string): Promise<void> {
  return addToLesson(index, id).then(
    (name) => void toast.success(`已加入「${name}」`),
    (failure) => void toast.error(`加入课堂失败：${errorText(failure)}`),
  );
}

/** "加入课堂": a menu of the lessons and "新建课堂…" under the trigger it draws. */
export function AddToLessonMenu({ animId, trigger }: AddToLessonMenuProps) {
  const [anchor, setAnchor] = useState<DOMRect | null>(null);
  const close = () => setAnchor(null);
  return (
    <>
      {trigger({
        onClick: (event) => {
          event.stopPropagation();
          setAnchor(anchor ? null : event.currentTarget.getBoundingClientRect());
        },
        'aria-expanded': anchor !== null,
        'aria-haspopup': 'menu',
      })}
      {anchor && createPortal(<Menu animId={animId} anchor={anchor} onClose={close} />, document.body)}
    </>
  );
}

function Menu({ animId, anchor, onClose }: { animId: string; anchor: DOMRect; onClose: () => void }) {
  const lessons = useLessonsStore((s) => s.lessons);
  const loaded = useLessonsStore((s) => s.loaded);
  const ref = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState({ left: anchor.left, top: anchor.bottom + 4 });

  useEffect(() => {
    if (!loaded) void loadLessons();
  }, [loaded]);

  // Below the trigger, or above it when there is no room; never past the window's right edge.
  useLayoutEffect(() => {
    const menu = ref.current;
    if (!menu) return;
    const { width, height } = menu.getBoundingClientRect();
    const top = anchor.bottom + 4 + height > window.innerHeight ? Math.max(4, anchor.top - 4 - height) : anchor.bottom + 4;
    setPosition({ left: Math.max(4, Math.min(anchor.left, window.innerWidth - width - 4)), top });
    menu.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
  }, [anchor, lessons.length]);

  useEffect(() => {
    const outside = (event: PointerEvent) => {
      if (!ref.current?.contains(event.target as Node)) onClose();
    };
    document.addEventListener('pointerdown', outside, true);
    return () => document.removeEventListener('pointerdown', outside, true);
  }, [onClose]);

  const pick = (index: number | 'new') => {
    onClose();
    void addModuleToLesson(index, animId);
  };

  const item = 'block w-full truncate rounded px-2 py-1.5 text-left text-sm hover:bg-accent/40 focus-visible:bg-accent/40 outline-none';
  return (
    <div
      ref={ref}
      role="menu"
      aria-label="加入课堂"
      style={position}
      // Clicks and keys stay in the menu: the card under it must not open the module.
      onClick={(event) => event.stopPropagation()}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === 'Escape') onClose();
        if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
          event.preventDefault();
          const items = [...(ref.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? [])];
          const at = items.indexOf(document.activeElement as HTMLElement);
          items[(at + (event.key === 'ArrowDown' ? 1 : items.length - 1)) % items.length]?.focus();
        }
      }}
      className="fixed z-50 max-h-80 w-60 overflow-y-auto rounded-md border bg-popover p-1 text-popover-foreground shadow-md"
    >
      <p className="px-2 py-1 text-xs text-muted-foreground">加入课堂</p>
      {lessons.map((lesson, index) => (
        <button key={index} type="button" role="menuitem" className={item} onClick={() => pick(index)}>
          {lesson.name}
          <span className="ml-1 text-xs text-muted-foreground">{lesson.modules.length}</span>
        </button>
      ))}
      <button type="button" role="menuitem" className={`${item} text-accent-foreground`} onClick={() => pick('new')}>
        新建课堂…
      </button>
    </div>
  );
}
