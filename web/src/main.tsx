import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './app/app';
import { keepFrameLabels } from './lib/frame-labels';
import { PresenterViewApp } from './pages/presenter-view/presenter-view-app';
import './styles/globals.css';

keepFrameLabels();

// The presenter window loads this document too, at its own fragment.
const presenterWindow = location.hash === '#presenter-view';

createRoot(document.getElementById('root')!).render(<StrictMode>{presenterWindow ? <PresenterViewApp /> : <App />}</StrictMode>);
