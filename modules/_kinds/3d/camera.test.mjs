import { describe, expect, it } from 'vitest';
import { loadPieces } from './load-pieces.mjs';

const near = (v, digits = 6) => v.map((x) => expect.closeTo(x, digits));

const C = loadPieces(['loader.js', 'camera.js'], ['cam', 'initCamera', 'parsePose', 'applyPoseQuery', 'eyeOf', 'mPersp', 'mLookAt', 'mPoint']);

describe('camera matrices', () => {
  it('builds the right-handed perspective with clip depth −1…1', () => {
    const m = C.mPersp(Math.PI / 2, 2, 1, 11);
    const at = (r, c) => m[4 * c + r];
    expect([at(0, 0), at(1, 1), at(2, 2), at(2, 3), at(3, 2), at(3, 3)]).toEqual(near([0.5, 1, -1.2, -2.2, -1, 0]));
    const clipZ = (z) => (at(2, 2) * z + at(2, 3)) / (at(3, 2) * z);
    expect(clipZ(-1)).toBeCloseTo(-1, 6);
    expect(clipZ(-11)).toBeCloseTo(1, 6);
  });

  it('looks from the eye at the target with +y up', () => {
    const eye = [3, 4, 5];
    const v = C.mLookAt(eye, [3, 4, -5], [0, 1, 0]);
    expect(C.mPoint(v, eye)).toEqual(near([0, 0, 0]));
    expect(C.mPoint(v, [3, 4, -5])).toEqual(near([0, 0, -10]));
    expect(C.mPoint(v, [4, 5, 5])).toEqual(near([1, 1, 0]));
  });

  it('puts the eye on the orbit sphere around the orbit centre', () => {
    C.initCamera({ yaw: Math.PI / 2, pitch: 0, dist: 20 }, [1, 2, 3], 10);
    expect(C.eyeOf()).toEqual(near([21, 2, 3]));
  });
});

describe('pose query', () => {
  it.each([
    ['0.5,2,1000', { yaw: 0.5, pitch: 2, dist: 1000 }],
    ['-0.62,0.3', { yaw: -0.62, pitch: 0.3, dist: undefined }],
    [' 1 , 0.2 , 30 ', { yaw: 1, pitch: 0.2, dist: 30 }],
    ['1,0.2,far', { yaw: 1, pitch: 0.2, dist: undefined }],
    ['0.5', null],
    ['', null],
    ['1,,3', null],
    ['x,1', null],
    ['Infinity,1', null],
    [null, null],
  ])('parses %j', (value, expected) => {
    expect(C.parsePose(value)).toEqual(expected);
  });

  it('clamps pitch and distance to the orbit limits and ignores malformed poses', () => {
    C.initCamera({ yaw: -0.62, pitch: 0.3, dist: 38 }, [0, 0, 0], 10);
    expect(C.applyPoseQuery('?pose=0.5,2,1000')).toBe(true);
    expect([C.cam.yaw, C.cam.pitch, C.cam.dist]).toEqual([0.5, 1.35, 80]);
    expect(C.applyPoseQuery('?pose=0.1,-3,1')).toBe(true);
    expect([C.cam.yaw, C.cam.pitch, C.cam.dist]).toEqual([0.1, -0.25, 11]);
    expect(C.applyPoseQuery('?pose=0.5')).toBe(false);
    expect(C.applyPoseQuery('?other=1')).toBe(false);
    expect([C.cam.yaw, C.cam.pitch, C.cam.dist]).toEqual([0.1, -0.25, 11]);
  });
});
