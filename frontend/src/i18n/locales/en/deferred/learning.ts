import pinRetryDemo from './learning-demos/pinRetryDemo';
import phishingDemo from './learning-demos/phishingDemo';
import totpDemo from './learning-demos/totpDemo';

export default { pinRetryDemo, phishingDemo, totpDemo };
