// Globals of the 3D documents' program that the tests read through page.evaluate.
declare const modelJson: unknown;
declare const cam: { yaw: number; pitch: number; dist: number; tx: number; ty: number; tz: number };
declare const HOME: { yaw: number; pitch: number; dist: number };
declare const SCENE: { center: number[]; radius: number; bbMin: number[]; bbMax: number[]; items: unknown[] };
declare const autoRot: boolean;
declare const dragging: boolean;
declare const turAngle: number;
declare const turT0: number;
declare const stepIdx: number;
declare const autoDemo: boolean;
declare const ACTIVE_NODE: number;
declare const OBJ_AXIS: { A: number[]; P: number[]; stageTop: number; tipY: number; stations: number[]; lengths: number[] };
declare const modelWorld: Float32Array[];
declare const turWorld: Float32Array[];
declare function eyeOf(out?: number[]): number[];
declare function frontFitDistance(): number;
declare function nodeBB(json: unknown, world: Float32Array[], n: number): { min: number[]; max: number[] };
declare function mLookAt(eye: number[], target: number[], up: number[]): Float32Array;
declare function mPersp(fovy: number, aspect: number, near: number, far: number): Float32Array;
declare function mPoint(m: ArrayLike<number>, p: number[]): number[];
declare function tubeAxis(json: unknown, world: Float32Array[], n: number): { tip: number[]; attach: number[] };
declare function parseGlb(u8: Uint8Array): { json: unknown; bin: Uint8Array };
declare function decodeB64(s: string): Uint8Array;
declare function inflateB64(s: string): Promise<Uint8Array>;
declare function evalWorld(json: unknown): Float32Array[];
declare function bodyRoot(json: unknown): number;
declare function collectScene(json: unknown, world: Float32Array[], root: number): typeof SCENE;
declare function accessorReader(gltf: unknown): (ai: number) => ArrayLike<number>;
declare function createRenderer(
  gl: WebGL2RenderingContext,
  scene: unknown,
  world: Float32Array[],
  accRead: unknown,
): { render(proj: Float32Array, view: Float32Array, eye: ArrayLike<number>): void; screenRect(proj: Float32Array, view: Float32Array, width: number, height: number): Int32Array };
declare function createAntialias(gl: WebGL2RenderingContext, mode?: 'msaa' | 'fxaa', options?: { warmUp?: boolean }): { begin(rect?: ArrayLike<number>): void; end(): void; observe(intervalMs: number): void; mode(): string };
declare function antialiasModeFor(gl: WebGL2RenderingContext): 'msaa' | 'fxaa';
declare const GLB_DEFLATED: string;
