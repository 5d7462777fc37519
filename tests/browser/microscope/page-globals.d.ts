// Globals of the 3D documents' program that the tests read through page.evaluate.
declare const modelJson: unknown;
declare const cam: { yaw: number; pitch: number; dist: number; tx: number; ty: number; tz: number };
declare const HOME: { yaw: number; pitch: number; dist: number };
declare const SCENE: { center: number[]; radius: number; bbMin: number[]; bbMax: number[]; items: unknown[] };
declare const autoRot: boolean;
declare const turAngle: number;
declare const turT0: number;
declare const stepIdx: number;
declare const autoDemo: boolean;
declare const ACTIVE_NODE: number;
declare const OBJ_AXIS: { A: number[]; P: number[]; stageTop: number; tipY: number; stations: number[]; lengths: number[] };
declare const modelWorld: Float32Array[];
declare const turWorld: Float32Array[];
declare function eyeOf(out?: number[]): number[];
declare function mLookAt(eye: number[], target: number[], up: number[]): Float32Array;
declare function mPersp(fovy: number, aspect: number, near: number, far: number): Float32Array;
declare function mPoint(m: ArrayLike<number>, p: number[]): number[];
declare function tubeAxis(json: unknown, world: Float32Array[], n: number): { tip: number[]; attach: number[] };
