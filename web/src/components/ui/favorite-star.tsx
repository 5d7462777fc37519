import { Star } from 'lucide-react';
import { cn } from '../../lib/cn';

/** The star outline, filled in amber for a favourite. */
export function FavoriteStar({ filled, className }: { filled: boolean; className?: string }) {
  return <Star aria-hidden className={cn(className, filled && 'fill-amber-500 text-amber-500')} />;
}
