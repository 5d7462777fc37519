// Each module of a lesson drawn at slide size in a hidden frame of its own, with its ink over it:
// a chart gives its export picture, any other module the picture of its frame (lf-picture).
import { contentBoxOf, wholeStage, type ContentBox } from '../../ink/content-box';
import { inkDocument } from '../../ink/ink-store';
import { inkPicture } from '../../ink/ink-picture';
import { FRAME_MESSAGES, frameMessage } from '../../lib/frame-protocol';
import { animDocUrl, moduleOrigin } from '../../registry/lookup';
import type { ExportItem } from './export-model';

/** The size, in CSS pixels, each module is laid out at: a full HD slide. */
export const PICTURE_SIZE = { width: 1920, height: 1080 } as const;
/** How long a module may take to load and answer (a slow machine loads several at once). */
export const PICTURE_TIMEOUT_MS = 60_000;
/** How often the request is asked again until the module's listener answers. */
const ASK_EVERY_MS = 250;

/** A module's picture: PNG bytes and their size in pixels. */
export interface Picture {
  png: Uint8Array;
  width: number;
  height: number;
}

// A frame laid out at slide size that nobody sees: transparent, inert, scaled down into a corner
// of the window (the document inside still lays out at the full size).
function hiddenFrame(id: string): HTMLIFrameElement {
  const frame = document.createElement('iframe');
  frame.src = animDocUrl(id);
  frame.title = '导出';
  frame.tabIndex = -1;
  frame.setAttribute('aria-hidden', 'true');
  frame.inert = true;
  Object.assign(frame.style, {
    position: 'fixed',
    left: '0',
    top: '0',
    width: `${PICTURE_SIZE.width}px`,
    height: `${PICTURE_SIZE.height}px`,
    border: '0',
    opacity: '0',
    pointerEvents: 'none',
    transform: 'scale(0.05)',
    transformOrigin: '0 0',
    zIndex: '-1',
  });
  return frame;
}

// Asks the frame, again and again until it answers (a chart listens only once it has drawn; a
// module answers one request at a time), and resolves with the PNG of the first answer.
function askFrame(frame: HTMLIFrameElement, request: object, resultType: string): Promise<ArrayBuffer> {
  return new Promise((resolve, reject) => {
    // Not a call in tail position: the engine drops the caller of a tail call, and the message
    // would then come from the frame's own window, which the module ignores.
    const ask = () => {
      frame.contentWindow?.postMessage(request, moduleOrigin());
    };
    const timer = setInterval(ask, ASK_EVERY_MS);
    const timeout = setTimeout(() => finish(() => reject(new Error('超时'))), PICTURE_TIMEOUT_MS);
    const onMessage = (event: MessageEvent) => {
      const result = frameMessage(event, frame.contentWindow, resultType);
      if (!result) return;
      const { ok, png } = result;
      finish(() => (ok === true && png instanceof ArrayBuffer && png.byteLength > 0 ? resolve(png) : reject(new Error('没有得到图片'))));
    };
    const finish = (settle: () => void) => {
      clearInterval(timer);
      clearTimeout(timeout);
      window.removeEventListener('message', onMessage);
      settle();
    };
    window.addEventListener('message', onMessage);
    frame.addEventListener('load', ask, { once: true });
  });
}

async function pngOf(canvas: HTMLCanvasElement): Promise<Uint8Array> {
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  if (!blob) throw new Error('无法编码图片');
  return new Uint8Array(await blob.arrayBuffer());
}

// The content box the module in `frame` reports as it lays itself out at slide size (the whole
// frame until it reports one): the ink is placed by it, as on the stage.
function followContentBox(frame: HTMLIFrameElement): { box: () => ContentBox; stop: () => void } {
  let box = wholeStage(PICTURE_SIZE);
  const onMessage = (event: MessageEvent) => {
    const data = frameMessage(event, frame.contentWindow, FRAME_MESSAGES.contentBox);
    const reported = data && contentBoxOf(data);
    if (reported) box = reported;
  };
  window.addEventListener('message', onMessage);
  return { box: () => box, stop: () => window.removeEventListener('message', onMessage) };
}

// The frame's picture with the module's ink drawn over it.
async function withInk(png: ArrayBuffer, id: string, box: ContentBox): Promise<Picture> {
  const image = await createImageBitmap(new Blob([png], { type: 'image/png' }));
  const ink = await inkPicture(inkDocument(id), PICTURE_SIZE, box, image.width / PICTURE_SIZE.width);
  if (!ink) return { png: new Uint8Array(png), width: image.width, height: image.height };
  const canvas = document.createElement('canvas');
  canvas.width = image.width;
  canvas.height = image.height;
  const ctx = canvas.getContext('2d')!;
  ctx.drawImage(image, 0, 0);
  ctx.drawImage(ink.image, 0, 0, canvas.width, canvas.height);
  return { png: await pngOf(canvas), width: canvas.width, height: canvas.height };
}

async function pictureOf(item: ExportItem, frame: HTMLIFrameElement, box: () => ContentBox): Promise<Picture> {
  if (!item.figure) {
    const png = await askFrame(frame, { type: FRAME_MESSAGES.picture }, FRAME_MESSAGES.pictureResult);
    return withInk(png, item.id, box());
  }
  // A chart draws the ink itself, through its axes, onto its export picture.
  const ink = await inkPicture(inkDocument(item.id), PICTURE_SIZE, box(), 1);
  const png = await askFrame(frame, { type: FRAME_MESSAGES.exportPng, ...(ink ? { ink } : {}) }, FRAME_MESSAGES.exportPngResult);
  const size = await createImageBitmap(new Blob([png], { type: 'image/png' }));
  return { png: new Uint8Array(png), width: size.width, height: size.height };
}

/** How many modules load at once: one loads while another waits for its answer. */
export const FRAMES_AT_ONCE = 3;

async function pictureInFrame(item: ExportItem): Promise<Picture> {
  const frame = hiddenFrame(item.id);
  const content = followContentBox(frame);
  document.body.append(frame);
  try {
    return await pictureOf(item, frame, content.box);
  } catch (failure) {
    throw new Error(`「${item.title}」的图片无法生成：${failure instanceof Error ? failure.message : String(failure)}`, { cause: failure });
  } finally {
    content.stop();
    frame.remove();
  }
}

/**
 * The picture of each item, in the items' order, each from a fresh hidden frame removed once it
 * has answered, FRAMES_AT_ONCE at a time. `onEach(done)` hears the progress. Rejects with
 * "「title」的图片无法生成：…" for the first module that gives none, and starts no more.
 */
export async function modulePictures(items: readonly ExportItem[], onEach?: (done: number) => void): Promise<Picture[]> {
  const pictures: Picture[] = new Array(items.length);
  let next = 0;
  let done = 0;
  let failed = false;
  const worker = async () => {
    while (next < items.length && !failed) {
      const n = next++;
      try {
        pictures[n] = await pictureInFrame(items[n]);
      } catch (failure) {
        failed = true;
        throw failure;
      }
      onEach?.(++done);
    }
  };
  await Promise.all(Array.from({ length: Math.min(FRAMES_AT_ONCE, items.length) }, worker));
  return pictures;
}
