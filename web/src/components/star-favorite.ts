import { toast } from 'sonner';
import { errorText } from '../lib/error-text';
import { toggleFavorite } from '../stores/preferences';

/** Toggles a favourite; a failure shows the host's text and leaves the star as the file has it. */
export function starFavorite(id: string): Promise<void> {
  return toggleFavorite(id).catch((failure) => void toast.error(`收藏失败：${errorText(failure)}`));
}
