// In a 3D document: the cost of one frame's passes, timed to completion (a one-pixel read waits
// for the GPU), on a fresh canvas of the given size with the document's own renderer and
// antialiasing in the given mode ('msaa' or 'fxaa'). Runs as a page function: Playwright passes
// it to page.evaluate, WebDriver as the text of a script.
export async function frameCostInPage({ frames, width, height, mode }) {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const gl = canvas.getContext('webgl2', { antialias: false, depth: false, alpha: true, premultipliedAlpha: false });
  const gltf = parseGlb(await inflateB64(GLB_DEFLATED));
  const world = evalWorld(gltf.json);
  const scene = collectScene(gltf.json, world, bodyRoot(gltf.json));
  const r = createRenderer(gl, scene, world, accessorReader(gltf));
  const aa = createAntialias(gl, mode);
  const eye = eyeOf([0, 0, 0]);
  const view = mLookAt(eye, scene.center, [0, 1, 0]);
  const proj = mPersp((35 * Math.PI) / 180, width / height, 1, cam.dist + 4 * scene.radius);
  const px = new Uint8Array(4);
  const once = () => {
    aa.begin(r.screenRect(proj, view, width, height));
    r.render(proj, view, eye);
    aa.end();
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
  };
  once();
  const times = [];
  for (let i = 0; i < frames; i++) {
    const t = performance.now();
    once();
    times.push(performance.now() - t);
  }
  gl.getExtension('WEBGL_lose_context')?.loseContext();
  times.sort((a, b) => a - b);
  return { median: times[times.length >> 1], min: times[0], max: times[times.length - 1] };
}
