// The keys as the settings page and the presenting strip's help list them (the key maps
// themselves live with the presenter and the ink).

export interface KeyHelp {
  keys: string[];
  description: string;
}

/** The presenting keys. */
export const PRESENT_KEYS_HELP: readonly KeyHelp[] = [
  { keys: ['PageDown', '→', '空格'], description: '下一个' },
  { keys: ['PageUp', '←'], description: '上一个' },
  { keys: ['Home', 'End'], description: '第一个 / 最后一个' },
  { keys: ['数字', 'Enter'], description: '转到第几个（批注打开时数字键是笔的颜色）' },
  { keys: ['B', 'W'], description: '黑屏 / 白屏（再按一次回来）' },
  { keys: ['L'], description: '激光笔（再按一次关闭）' },
  { keys: ['S'], description: '聚光灯（再按一次关闭）' },
  { keys: ['Z'], description: '放大镜：放大指针处 2 倍，滚轮调倍数（再按一次关闭）' },
  { keys: ['Esc'], description: '先关闭激光笔、聚光灯或放大镜，再按一次结束放映' },
];

/** The ink's keys, in the viewer and while presenting. */
export const INK_KEYS_HELP: readonly KeyHelp[] = [
  { keys: ['I'], description: '打开或关闭批注（播放页和授课时）' },
  { keys: ['1-6'], description: '批注打开时：笔的颜色（红、蓝、绿、橙、黑、白）' },
  { keys: ['H'], description: '批注打开时：荧光笔（再按一次回到笔）' },
  { keys: ['E'], description: '批注打开时：清除这个动画的批注（可撤销）' },
  { keys: ['Ctrl', 'Z'], description: '批注打开时：撤销（Ctrl+Y 或 Ctrl+Shift+Z 重做）' },
];
