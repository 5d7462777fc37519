import { useEffect, useState } from 'react';
import { toast } from 'sonner';
import { presenterScreensGet, presenterScreensSet } from '../../host/commands';
import { isInHost } from '../../host/shell';
import { errorText } from '../../lib/error-text';
import { Button } from '../../components/ui/button';

/** Which screen shows the lesson when there are two: kept in config.toml by the host. */
export function PresenterScreensSetting() {
  const [swapped, setSwapped] = useState<boolean | null>(null);
  useEffect(() => {
    if (isInHost()) presenterScreensGet().then(setSwapped, () => setSwapped(false));
  }, []);
  const choose = (value: boolean) =>
    presenterScreensSet(value).then(setSwapped, (failure: unknown) => void toast.error(`保存设置失败：${errorText(failure)}`));

  return (
    <div className="flex flex-col gap-2 text-xs">
      <div className="flex items-center gap-2">
        {[
          { value: false, label: '动画在另一个屏幕' },
          { value: true, label: '动画在主窗口的屏幕' },
        ].map(({ value, label }) => (
          <Button
            key={label}
            variant={swapped === value ? 'default' : 'outline'}
            aria-pressed={swapped === value}
            disabled={swapped === null}
            onClick={() => void choose(value)}
          >
            {label}
          </Button>
        ))}
      </div>
      <span className="text-muted-foreground">
        接上投影仪（两个屏幕）时，开始授课后一个屏幕全屏放映动画，另一个屏幕显示演讲者视图：当前和下一个动画、备注、用时和时钟。
      </span>
    </div>
  );
}
