import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { ANIMATIONS } from './registry/animations';

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <p>{ANIMATIONS.length} 个已登记动画</p>
  </StrictMode>,
);
