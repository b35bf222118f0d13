import App from './App.vue';
import { createFrontEnd } from './startup/create-front-end';
import { loadDeferredTexts } from './i18n';
import './style.css';

createFrontEnd(App).mount('#app');
// After the frame's first paint, not before it: the next frame's callback runs
// before that paint, the task it queues after it.
requestAnimationFrame(() => setTimeout(() => void loadDeferredTexts(), 0));
