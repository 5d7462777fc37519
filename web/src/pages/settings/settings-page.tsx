import { appLabel, useAppInfo } from '../../host/use-app-info';
import { KeyList } from '../../components/key-list';
import { PageHeader } from '../../components/page-header';
import { Badge } from '../../components/ui/badge';
import { Button } from '../../components/ui/button';
import { Card } from '../../components/ui/card';
import { INK_KEYS_HELP, PRESENT_KEYS_HELP, type KeyHelp } from '../../lib/key-help';
import { useTheme } from '../../theme/theme-context';
import type { ThemeMode } from '../../theme/theme-mode';
import { PresenterScreensSetting } from './presenter-screens-setting';

const SHORTCUTS: readonly KeyHelp[] = [
  { keys: ['/'], description: '聚焦目录搜索框' },
  { keys: ['Esc'], description: '从播放页返回目录' },
  { keys: ['Ctrl', '1-3'], description: '切换 目录 / 播放 / 设置' },
  { keys: ['Ctrl', '4'], description: '打开课堂' },
  { keys: ['F5'], description: '开始授课：放映上次打开的课堂' },
  { keys: ['Shift', 'F5'], description: '继续授课：从上次结束放映的动画开始' },
];

const MODES: { mode: ThemeMode; label: string }[] = [
  { mode: 'light', label: '浅色' },
  { mode: 'dark', label: '深色' },
  { mode: 'system', label: '跟随系统' },
];

const DESCRIPTION_FALLBACK = 'Lumifa · 材料演示动画库（本地离线）';

/** Appearance, the keys (a long list, so below) and information about the application. */
export function SettingsPage() {
  const { theme, resolvedTheme, setTheme } = useTheme();
  const info = useAppInfo();

  return (
    <div className="flex h-full max-w-3xl flex-col gap-3 overflow-y-auto p-4">
      <PageHeader title="设置" subtitle="外观主题 · 键盘快捷键 · 关于" />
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
      <Card title="键盘快捷键" description="全局生效，输入框聚焦时不劫持">
        <div className="flex flex-col gap-2">
          <KeyList keys={SHORTCUTS} />
          <KeyList keys={PRESENT_KEYS_HELP} prefix="授课时：" />
          <KeyList keys={INK_KEYS_HELP} />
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
