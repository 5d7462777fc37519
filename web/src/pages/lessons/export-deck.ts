// The lesson as a slide deck (.pptx): one slide a module, its title above its picture and the
// teacher's notes as the slide's speaker notes.
import PptxGenJS from 'pptxgenjs';
import { pictureBox, TITLE_BOX, type ExportItem } from './export-model';
import type { Picture } from './export-pictures';

/** A face office suites on Windows have, and LibreOffice replaces by a Chinese one it has. */
const FONT = 'Microsoft YaHei';

async function dataUrl(png: Uint8Array): Promise<string> {
  const reader = new FileReader();
  const read = new Promise<string>((resolve, reject) => {
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(new Error('无法读取图片'));
  });
  reader.readAsDataURL(new Blob([png as Uint8Array<ArrayBuffer>], { type: 'image/png' }));
  return read;
}

/** The .pptx file's bytes of a lesson named `name`, a slide for each item with its picture. */
export async function deckFile(name: string, items: readonly ExportItem[], pictures: readonly Picture[]): Promise<Uint8Array> {
  const deck = new PptxGenJS();
  deck.layout = 'LAYOUT_16x9';
  deck.title = name;
  deck.company = 'Lumifa';
  for (const [n, item] of items.entries()) {
    const slide = deck.addSlide();
    slide.addText(item.title, { ...TITLE_BOX, fontFace: FONT, fontSize: 24, bold: true, color: '1F2937', valign: 'middle', margin: 0 });
    const picture = pictures[n];
    slide.addImage({ data: await dataUrl(picture.png), ...pictureBox(picture.width, picture.height), altText: item.title });
    if (item.notes !== '') slide.addNotes(item.notes);
  }
  return (await deck.write({ outputType: 'uint8array' })) as Uint8Array;
}
