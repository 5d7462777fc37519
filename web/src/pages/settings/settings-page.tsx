import { appLabel, useAppInfo } from '../../host/use-app-info';
import { PageHeader } from '../../components/page-header';
import { Badge } from '../../components/ui/badge';
import { Button } from '../../components/ui/button';
import { Card } from '../../components/ui/card';
import { useTheme } from '../../theme/theme-context';
import type { ThemeMode } from '../../theme/theme-mode';
import { PresenterScreensSetting } from './presenter-screens-setting';

const SHORTCUTS: { keys: string[]; description: string }[] = [
  { keys: ['/'], description: '聚焦目录搜索框' },
  { keys: ['Esc'], description: '从播放页返回目录' },
  { keys: ['Ctrl', '1-3'], description: '切换 目录 / 播放 / 设置' },
  { keys: ['Ctrl', '4'], description: '打开课堂' },
  { keys: ['F5'], description: '开始授课：放映上次打开的课堂' },
  { keys: ['Shift', 'F5'], description: '继续授课：从上次结束放映的动画开始' },
  { keys: ['PageDown', '→', '空格'], description: '授课时：下一个' },
  { keys: ['PageUp', '←'], description: '授课时：上一个' },
  { keys: ['Home', 'End'], description: '授课时：第一个 / 最后一个' },
  { keys: ['B', 'W'], description: '授课时：黑屏 / 白屏（再按一次回来）' },
  { keys: ['Esc'], description: '授课时：结束放映' },
  { keys: ['I'], description: '播放页：打开或关闭批注' },
  { keys: ['Ctrl', 'Z'], description: '批注：撤销（Ctrl+Y 或 Ctrl+Shift+Z 重做）' },
];

const MODES: { mode: ThemeMode; label: string }[] = [
  { mode: 'light', label: '浅色' },
  { mode: 'dark', label: '深色' },
  { mode: 'system', label: '跟随系统' },
];

const DESCRIPTION_FALLBACK = 'Lumifa · 材料演示动画库（本地离线）';

/** Shortcuts, appearance and information about the application. */
export function SettingsPage() {
  const { theme, resolvedTheme, setTheme } = useTheme();
  const info = useAppInfo();

  return (
    <div className="flex h-full max-w-3xl flex-col gap-3 overflow-y-auto p-4">
      <PageHeader title="设置" subtitle="外观主题 · 键盘快捷键 · 关于" />
      <Card title="键盘快捷键" description="全局生效，输入框聚焦时不劫持">
        <ul className="flex flex-col gap-2 text-xs">
          {SHORTCUTS.map(({ keys, description }) => (
            <li key={description} className="flex items-center gap-2">
              <span className="flex shrink-0 gap-1">
                {keys.map((key) => (
                  <kbd
                    key={key}
                    className="rounded border bg-muted px-1.5 py-0.5 font-mono text-[10px] text-muted-foreground"
                  >
                    {key}
                  </kbd>
                ))}
              </span>
              <span className="text-muted-foreground">{description}</span>
            </li>
          ))}
        </ul>
      </Card>
      <Card title="外观" description="主题偏好保存在本地（localStorage）">
        <div className="flex items-center gap-2">
          {MODES.map(({ mode, label }) => (
            <Button
              key={mode}
              variant={mode === theme ? 'default' : 'outline'}
              aria-pressed={mode === theme}
              onClick={() => setTheme(mode)}
            >
              {label}
            </Button>
          ))}
          <span className="text-xs text-muted-foreground">当前生效：{resolvedTheme}</span>
        </div>
      </Card>
      <Card title="双屏授课" description="保存在 config.toml">
        <PresenterScreensSetting />
      </Card>
      <Card title="关于">
        <div className="flex flex-wrap items-center gap-2 text-xs text-muted-foreground">
          <Badge>{appLabel(info)}</Badge>
          <span>{info?.description || DESCRIPTION_FALLBACK}</span>
        </div>
      </Card>
    </div>
  );
}
