// Every test file starts with all texts in, as the page has them once it has
// painted; a test's own i18n instance gets them too.
import { loadDeferredTexts } from '../i18n';

await loadDeferredTexts();
