/**
 * Records a User Timing mark once, just after the next frame has been painted (a task queued
 * from an animation frame runs after that frame's paint). Benchmarks read it; nothing else does.
 */
export function markAfterPaint(name: string): void {
  if (typeof performance === 'undefined' || performance.getEntriesByName(name, 'mark').length > 0) return;
  requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      if (performance.getEntriesByName(name, 'mark').length === 0) performance.mark(name);
    };
    channel.port2.postMessage(null);
  });
}
