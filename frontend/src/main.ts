import App from './App.vue';
import { createFrontEnd } from './startup/create-front-end';
import { preloadLaterChunks } from './startup/preload-later-chunks';
import './style.css';

createFrontEnd(App).mount('#app');
// Waits for the first paint itself; nothing split off is asked for before it.
void preloadLaterChunks();
