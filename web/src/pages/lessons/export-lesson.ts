// The lessons page's 导出为幻灯片 and 导出讲义: every module drawn at slide size in a hidden frame,
// then the deck made here or the handout laid out by the host, and saved through the host's dialog.
import { toast } from 'sonner';
import { deckExport, handoutExport, type Lesson } from '../../host/commands';
import { errorText } from '../../lib/error-text';
import { deckFile } from './export-deck';
import { exportItems, type ExportItem } from './export-model';
import { modulePictures, type Picture } from './export-pictures';

type Save = (name: string, items: ExportItem[], pictures: Picture[]) => Promise<string>;

// One export at a time: the pictures of the next would take the frames of the first.
let running = false;

async function run(what: string, lesson: Lesson, save: Save): Promise<void> {
  if (running) return void toast.info('正在导出另一节课，请等它完成');
  const items = exportItems(lesson);
  if (items.length === 0) return void toast.info('这节课还没有动画——先添加几个');
  running = true;
  const progress = toast.loading(`正在生成${what}的图片（0 / ${items.length}）…`);
  try {
    const pictures = await modulePictures(items, (done) =>
      toast.loading(`正在生成${what}的图片（${done} / ${items.length}）…`, { id: progress }),
    );
    toast.loading(`正在保存${what}…`, { id: progress });
    const path = await save(lesson.name, items, pictures);
    toast.dismiss(progress);
    if (path !== '') toast.success(`已导出到 ${path}`);
  } catch (failure) {
    toast.dismiss(progress);
    toast.error(`导出${what}失败：${errorText(failure)}`);
  } finally {
    running = false;
  }
}

/** 导出为幻灯片: a .pptx with a slide for each module, saved where the user says. */
export function exportSlides(lesson: Lesson): Promise<void> {
  return run('幻灯片', lesson, async (name, items, pictures) => deckExport(name, await deckFile(name, items, pictures)));
}

/** 导出讲义: an A4 PDF with each module's picture, title, description and notes. */
export function exportHandout(lesson: Lesson): Promise<void> {
  return run('讲义', lesson, (name, items, pictures) =>
    handoutExport(
      name,
      items.map(({ title, description, notes }) => ({ title, description, notes })),
      pictures.map((p) => p.png),
    ),
  );
}
