import { useEffect, useState } from 'react';
import { getAppInfo, type AppInfo } from './commands';

/** Fetches the application information once per mount; null until it arrives or on failure. */
export function useAppInfo(): AppInfo | null {
  const [info, setInfo] = useState<AppInfo | null>(null);
  useEffect(() => {
    let alive = true;
    getAppInfo().then((value) => alive && setInfo(value), () => {});
    return () => {
      alive = false;
    };
  }, []);
  return info;
}

/** "Lumifa v0.1.0" when the information is known, "Lumifa" otherwise. */
export function appLabel(info: AppInfo | null): string {
  return info ? `${info.name} v${info.version}` : 'Lumifa';
}
