import type { CSSProperties, MouseEvent, ReactNode } from 'react';
import { CircleCheck, Info, LoaderCircle, OctagonX, TriangleAlert } from 'lucide-react';
import { Toaster } from 'sonner';
import { useTheme } from '../theme/theme-context';

// A toast closes through its type icon; its own close button stays in the layout, unseen.
function closeContainingToast(event: MouseEvent<HTMLElement>) {
  event.stopPropagation();
  const toast = event.currentTarget.closest('[data-sonner-toast]');
  toast?.querySelector<HTMLButtonElement>('[data-close-button]')?.click();
}

function Closer({ children }: { children: ReactNode }) {
  return (
    <span title="点击关闭" className="flex cursor-pointer" onClick={closeContainingToast}>
      {children}
    </span>
  );
}

const ICONS = {
  success: <Closer><CircleCheck className="size-4" /></Closer>,
  info: <Closer><Info className="size-4" /></Closer>,
  warning: <Closer><TriangleAlert className="size-4" /></Closer>,
  error: <Closer><OctagonX className="size-4" /></Closer>,
  loading: <Closer><LoaderCircle className="size-4 animate-spin" /></Closer>,
};

const TOKENS = {
  '--normal-bg': 'var(--popover)',
  '--normal-text': 'var(--popover-foreground)',
  '--normal-border': 'var(--border)',
  '--border-radius': 'var(--radius)',
} as CSSProperties;

/** The toast stack at the bottom left, drawn with the catalogue's tokens. */
export function ToastHost() {
  const { theme } = useTheme();
  return (
    <Toaster
      theme={theme}
      position="bottom-left"
      offset="24px"
      gap={14}
      visibleToasts={3}
      duration={4000}
      swipeDirections={['left', 'bottom']}
      hotkey={['altKey', 'KeyT']}
      closeButton
      icons={ICONS}
      style={TOKENS}
      toastOptions={{ classNames: { closeButton: '!pointer-events-none !opacity-0' } }}
    />
  );
}
