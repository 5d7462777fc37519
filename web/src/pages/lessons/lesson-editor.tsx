import { useEffect, useRef, useState, type DragEvent, type KeyboardEvent } from 'react';
import { ArrowDown, ArrowUp, ChevronLeft, GripVertical, PenLine, Pencil, Play, Plus, Presentation, X } from 'lucide-react';
import { Button } from '../../components/ui/button';
import type { Lesson } from '../../host/commands';
import { findAnim } from '../../registry/lookup';
import { lessonsStore } from '../../stores/lessons-store';
import { changeLesson, presentLesson, setKeepInk } from './lesson-actions';
import { MAX_MODULES, entriesOf, move, removeAt, withEntries, type LessonEntry } from '../../stores/lesson-list';
import { SHEET_TITLES, sheetColour, sheetItem, type SheetColour } from '../../stores/lesson-sheets';
import { LessonName } from './lesson-name';
import { ModulePicker } from './module-picker';
import { ModuleNote } from './module-note';

/**
 * One lesson: its modules and sheets (白板, 黑板) in order, reordered by drag and drop or Alt+↑ /
 * Alt+↓, removed and added, each with its note (which moves with it).
 */
export function LessonEditor({ index, lesson }: { index: number; lesson: Lesson }) {
  const [renaming, setRenaming] = useState(false);
  const [picking, setPicking] = useState(false);
  const [dragFrom, setDragFrom] = useState<number | null>(null);
  const [dropAt, setDropAt] = useState<number | null>(null);
  const rows = useRef<(HTMLLIElement | null)[]>([]);
  const focusAfterSave = useRef<number | null>(null);

  // A row moved by keyboard keeps the focus at its new place.
  useEffect(() => {
    if (focusAfterSave.current === null) return;
    rows.current[focusAfterSave.current]?.focus();
    focusAfterSave.current = null;
  }, [lesson]);

  const entries = entriesOf(lesson);
  const setEntries = (next: LessonEntry[], what?: string) => changeLesson(index, withEntries(lesson, next), what);
  const moveRow = (from: number, to: number) => {
    if (to < 0 || to >= lesson.modules.length || from === to) return;
    focusAfterSave.current = to;
    void setEntries(move(entries, from, to));
  };

  const onRowKey = (event: KeyboardEvent<HTMLLIElement>, at: number) => {
    if (event.target !== event.currentTarget || !event.altKey) return;
    if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
    event.preventDefault();
    moveRow(at, event.key === 'ArrowUp' ? at - 1 : at + 1);
  };

  const dropOn = (event: DragEvent, at: number) => {
    event.preventDefault();
    if (dragFrom !== null) moveRow(dragFrom, at);
    setDragFrom(null);
    setDropAt(null);
  };

  return (
    <div className="flex h-full min-h-0 flex-col">
      <div className="flex shrink-0 flex-wrap items-center gap-2 border-b px-3 py-2">
        <Button variant="ghost" onClick={() => lessonsStore.getState().setEditing(null)}>
          <ChevronLeft />
          返回课堂列表
        </Button>
        <LessonName
          name={lesson.name}
          renaming={renaming}
          onRename={(name) => changeLesson(index, { ...lesson, name }, '重命名')}
          onDone={() => setRenaming(false)}
          className="truncate text-sm font-semibold"
        />
        <Button variant="ghost" aria-label="重命名" title="重命名" onClick={() => setRenaming(true)}>
          <Pencil />
        </Button>
        <span className="text-xs text-muted-foreground">{lesson.modules.length} 个动画</span>
        <div className="ml-auto flex items-center gap-1">
          <Button variant="outline" aria-pressed={picking} onClick={() => setPicking((open) => !open)}>
            <Plus />
            添加动画
          </Button>
          {(['white', 'black'] as SheetColour[]).map((colour) => (
            <Button
              key={colour}
              variant="outline"
              disabled={lesson.modules.length >= MAX_MODULES}
              title={`在课堂末尾加一张${SHEET_TITLES[colour]}，授课时在上面书写推导`}
              onClick={() => void setEntries([...entries, { id: sheetItem(colour), note: '' }])}
            >
              <Presentation />
              添加{SHEET_TITLES[colour]}
            </Button>
          ))}
          <Button
            variant="outline"
            aria-pressed={lesson.keepInk !== false}
            title="授课时画的批注在重启后仍在，直到清除；关闭后不再保留，已保留的也一并删除"
            onClick={() => void setKeepInk(index, lesson, lesson.keepInk === false)}
          >
            <PenLine />
            保留授课笔迹
          </Button>
          <Button onClick={() => presentLesson(index)}>
            <Play />
            开始授课
          </Button>
        </div>
      </div>
      <div className="flex min-h-0 flex-1 gap-3 p-3">
        <ol className="flex min-h-0 flex-1 flex-col gap-1 overflow-y-auto" aria-label="本节课的动画">
          {lesson.modules.length === 0 && (
            <li className="rounded-lg border border-dashed p-8 text-center text-sm text-muted-foreground">
              这节课还没有动画——点「添加动画」从目录里挑选
            </li>
          )}
          {entries.map(({ id, note }, at) => {
            const record = findAnim(id);
            const sheet = sheetColour(id);
            const title = sheet ? SHEET_TITLES[sheet] : (record?.title ?? `此版本中没有的动画（${id}）`);
            return (
              <li
                key={`${at}:${id}`}
                ref={(el) => void (rows.current[at] = el)}
                tabIndex={0}
                draggable
                data-module-row={id}
                aria-label={`${at + 1}. ${sheet ? title : (record?.title ?? id)}`}
                title="拖动排序，或按 Alt+↑ / Alt+↓"
                onKeyDown={(event) => onRowKey(event, at)}
                onDragStart={(event) => {
                  event.dataTransfer.effectAllowed = 'move';
                  event.dataTransfer.setData('text/plain', String(at));
                  setDragFrom(at);
                }}
                onDragOver={(event) => {
                  event.preventDefault();
                  setDropAt(at);
                }}
                onDragLeave={() => setDropAt((d) => (d === at ? null : d))}
                onDrop={(event) => dropOn(event, at)}
                onDragEnd={() => {
                  setDragFrom(null);
                  setDropAt(null);
                }}
                className={`flex items-center gap-2 rounded-md border bg-card p-1.5 text-card-foreground outline-none focus-visible:border-ring focus-visible:ring-2 focus-visible:ring-ring/50 ${
                  dropAt === at && dragFrom !== at ? 'border-ring' : ''
                } ${dragFrom === at ? 'opacity-50' : ''}`}
              >
                <GripVertical className="size-4 shrink-0 cursor-grab text-muted-foreground" aria-hidden />
                <span className="w-6 shrink-0 text-right text-xs text-muted-foreground tabular-nums">{at + 1}</span>
                {record ? (
                  <img src={record.thumb} alt="" draggable={false} className="aspect-[4/3] w-16 shrink-0 rounded border object-cover" />
                ) : sheet ? (
                  <div className={`aspect-[4/3] w-16 shrink-0 rounded border ${sheet === 'black' ? 'bg-black' : 'bg-white'}`} />
                ) : (
                  <div className="aspect-[4/3] w-16 shrink-0 rounded border border-dashed" />
                )}
                <div className="min-w-0 flex-1">
                  <p className="truncate text-sm">{title}</p>
                  {record?.titleEn && <p className="truncate text-[11px] text-muted-foreground">{record.titleEn}</p>}
                  <ModuleNote
                    note={note}
                    onSave={(text) => setEntries(entries.map((e, i) => (i === at ? { ...e, note: text } : e)), '保存备注')}
                  />
                </div>
                <Button variant="ghost" aria-label="上移" title="上移" disabled={at === 0} onClick={() => moveRow(at, at - 1)}>
                  <ArrowUp />
                </Button>
                <Button
                  variant="ghost"
                  aria-label="下移"
                  title="下移"
                  disabled={at === lesson.modules.length - 1}
                  onClick={() => moveRow(at, at + 1)}
                >
                  <ArrowDown />
                </Button>
                <Button variant="ghost" aria-label="移除" title="移除" onClick={() => void setEntries(removeAt(entries, at))}>
                  <X />
                </Button>
              </li>
            );
          })}
        </ol>
        {picking && (
          <div className="flex w-80 shrink-0 flex-col">
            <ModulePicker onAdd={(id) => void setEntries([...entries, { id, note: '' }])} />
          </div>
        )}
      </div>
    </div>
  );
}
