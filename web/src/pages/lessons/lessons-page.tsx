import { useEffect, useState } from 'react';
import { Copy, Download, FileText, Pencil, Play, Plus, Presentation, SquarePen, Trash2, Upload } from 'lucide-react';
import { PageHeader } from '../../components/page-header';
import { Button } from '../../components/ui/button';
import type { Lesson } from '../../host/commands';
import { findAnim } from '../../registry/lookup';
import { lessonsStore, useLessonsStore } from '../../stores/lessons-store';
import { loadLessons } from '../../stores/lessons';
import {
  changeLesson,
  createLesson,
  deleteLesson,
  duplicateLesson,
  exportLesson,
  importLessonFile,
  presentLesson,
} from './lesson-actions';
import { exportHandout, exportSlides } from './export-lesson';
import { LessonEditor } from './lesson-editor';
import { LessonName } from './lesson-name';

/** The lessons page: the list of lessons, or the editor of one. */
export function LessonsPage() {
  const lessons = useLessonsStore((s) => s.lessons);
  const loaded = useLessonsStore((s) => s.loaded);
  const editing = useLessonsStore((s) => s.editing);

  useEffect(() => void loadLessons(), []);

  if (editing !== null && lessons[editing]) return <LessonEditor index={editing} lesson={lessons[editing]} />;
  return (
    <div className="flex h-full flex-col gap-4 overflow-y-auto p-4">
      <PageHeader title="课堂" subtitle="把几个动画排成一节课 · 开始授课（F5）后全屏放映，翻页笔或方向键切换，Esc 结束" />
      <div className="flex gap-2">
        <Button onClick={() => void createLesson()}>
          <Plus />
          新建课堂
        </Button>
        <Button variant="outline" onClick={() => void importLessonFile()}>
          <Upload />
          导入
        </Button>
      </div>
      {loaded && lessons.length === 0 && (
        <div className="rounded-lg border border-dashed p-8 text-center text-sm text-muted-foreground">
          还没有课堂——在目录或播放页点「加入课堂」把动画加进来
        </div>
      )}
      <ul className="flex flex-col gap-2" aria-label="课堂列表">
        {lessons.map((lesson, index) => (
          <LessonRow key={index} index={index} lesson={lesson} />
        ))}
      </ul>
    </div>
  );
}

function LessonRow({ index, lesson }: { index: number; lesson: Lesson }) {
  const [renaming, setRenaming] = useState(false);
  const thumbs = lesson.modules.map(findAnim).filter((r) => r !== undefined).slice(0, 4);
  const edit = () => {
    lessonsStore.getState().setEditing(index);
    lessonsStore.getState().setCurrent(index);
  };
  return (
    <li data-lesson={lesson.name} className="flex flex-wrap items-center gap-3 rounded-lg border bg-card p-3 text-card-foreground">
      <div className="flex shrink-0 gap-1">
        {thumbs.map((record, n) => (
          <img key={n} src={record.thumb} alt="" className="aspect-[4/3] w-16 rounded border object-cover" />
        ))}
        {thumbs.length === 0 && <div className="aspect-[4/3] w-16 rounded border border-dashed" />}
      </div>
      {/* Wide enough for a name: below it the buttons move to their own line. */}
      <div className="flex min-w-48 flex-1 flex-col gap-0.5">
        <LessonName
          name={lesson.name}
          renaming={renaming}
          onRename={(name) => changeLesson(index, { ...lesson, name }, '重命名')}
          onDone={() => setRenaming(false)}
          className="truncate text-sm font-semibold"
        />
        <span className="text-xs whitespace-nowrap text-muted-foreground">{lesson.modules.length} 个动画</span>
      </div>
      <div className="flex flex-wrap items-center gap-1">
        <Button onClick={() => presentLesson(index)}>
          <Play />
          开始授课
        </Button>
        <Button variant="ghost" onClick={edit}>
          <SquarePen />
          编辑
        </Button>
        <Button variant="ghost" onClick={() => setRenaming(true)}>
          <Pencil />
          重命名
        </Button>
        <Button variant="ghost" onClick={() => void duplicateLesson(index)}>
          <Copy />
          复制
        </Button>
        <Button variant="ghost" onClick={() => void exportLesson(lesson)}>
          <Download />
          导出
        </Button>
        <Button variant="ghost" onClick={() => void exportSlides(lesson)} title="每个动画一页幻灯片（.pptx），备注作演讲者备注">
          <Presentation />
          导出为幻灯片
        </Button>
        <Button variant="ghost" onClick={() => void exportHandout(lesson)} title="A4 讲义（PDF）：每个动画的图片、标题、说明和备注">
          <FileText />
          导出讲义
        </Button>
        <Button variant="ghost" onClick={() => void deleteLesson(index)}>
          <Trash2 />
          删除
        </Button>
      </div>
    </li>
  );
}
