import { createStore, useStore } from 'zustand';
import type { Lesson } from '../host/commands';

interface LessonsState {
  /** The lessons in the host's order, as the host last returned them. */
  lessons: Lesson[];
  /** True once the first load has finished, whatever its outcome. */
  loaded: boolean;
  /** The lesson last opened, presented or added to in this run: F5 presents it. */
  current: number | null;
  /** The lesson open in the editor of the lessons page, or null for the list. */
  editing: number | null;
  setLessons: (lessons: Lesson[]) => void;
  setLoaded: (flag: boolean) => void;
  setCurrent: (index: number | null) => void;
  setEditing: (index: number | null) => void;
}

/** The in-memory mirror of the host's lessons, with the lesson being worked on. */
export const lessonsStore = createStore<LessonsState>()((set) => ({
  lessons: [],
  loaded: false,
  current: null,
  editing: null,
  setLessons: (lessons) =>
    set((s) => ({
      lessons,
      current: s.current !== null && s.current < lessons.length ? s.current : null,
      editing: s.editing !== null && s.editing < lessons.length ? s.editing : null,
    })),
  setLoaded: (flag) => set({ loaded: flag }),
  setCurrent: (index) => set({ current: index }),
  setEditing: (index) => set({ editing: index }),
}));

/** Subscribes a component to one field (or derived value) of `lessonsStore`. */
export function useLessonsStore<T>(select: (state: LessonsState) => T): T {
  return useStore(lessonsStore, select);
}
