// What the lessons page's buttons do, each confirmed or explained by a toast.
import { toast } from 'sonner';
import { lessonExport, lessonInkSave, type Lesson } from '../../host/commands';
import { errorText } from '../../lib/error-text';
import { lessonsStore } from '../../stores/lessons-store';
import { editLessons, importLesson } from '../../stores/lessons';
import { startPresenting } from '../../stores/present-store';
import { duplicateAt, freshName, insertAt, removeAt, replaceAt } from '../../stores/lesson-list';

/** How long the deleted lesson can be brought back. */
export const UNDO_MS = 6000;

const failed = (what: string) => (failure: unknown) => void toast.error(`${what}失败：${errorText(failure)}`);

/** Creates an empty lesson and opens it in the editor. */
export function createLesson(): Promise<void> {
  return editLessons((lessons) => [...lessons, { name: freshName(lessons), modules: [] }]).then((stored) => {
    lessonsStore.getState().setEditing(stored.length - 1);
    lessonsStore.getState().setCurrent(stored.length - 1);
  }, failed('新建课堂'));
}

/** Stores a changed lesson; resolves with whether the host took it. */
export function changeLesson(index: number, lesson: Lesson, what = '保存'): Promise<boolean> {
  return editLessons((lessons) => replaceAt(lessons, index, lesson)).then(() => true, (failure) => (failed(what)(failure), false));
}

/** Turns keeping the presenting ink across restarts on or off; off also drops what was kept. */
export async function setKeepInk(index: number, lesson: Lesson, keep: boolean): Promise<void> {
  if (!(await changeLesson(index, { ...lesson, keepInk: keep }))) return;
  if (!keep) await lessonInkSave(lesson.name, {}).catch(failed('清除保留的笔迹'));
}

export function duplicateLesson(index: number): Promise<void> {
  return editLessons((lessons) => duplicateAt(lessons, index)).then(() => {}, failed('复制'));
}

/** Deletes a lesson; the toast's "撤销" puts it back where it was for UNDO_MS. */
export function deleteLesson(index: number): Promise<void> {
  const removed = lessonsStore.getState().lessons[index];
  return editLessons((lessons) => removeAt(lessons, index)).then(() => {
    toast(`已删除「${removed.name}」`, {
      duration: UNDO_MS,
      action: { label: '撤销', onClick: () => void editLessons((lessons) => insertAt(lessons, index, removed)).catch(failed('撤销')) },
    });
  }, failed('删除'));
}

export function exportLesson(lesson: Lesson): Promise<void> {
  return lessonExport(lesson).then((path) => {
    if (path !== '') toast.success(`已导出到 ${path}`);
  }, failed('导出'));
}

export function importLessonFile(): Promise<void> {
  return importLesson().then((imported) => {
    if (!imported) return;
    toast.success(`已导入「${imported.name}」`);
    if (imported.skipped.length > 0)
      toast.warning(`${imported.skipped.length} 个动画在此版本中不存在，已跳过：${imported.skipped.join('、')}`);
  }, failed('导入'));
}

export function presentLesson(index: number): void {
  if (!startPresenting(index)) toast.info('这节课还没有动画——先添加几个');
}
