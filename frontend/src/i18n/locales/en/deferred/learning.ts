import pinRetryDemo from './learning-demos/pinRetryDemo';
import phishingDemo from './learning-demos/phishingDemo';
import totpDemo from './learning-demos/totpDemo';
import fidoDomainDemo from './learning-demos/fidoDomainDemo';
import registerAuthDemo from './learning-demos/registerAuthDemo';

export default { pinRetryDemo, phishingDemo, totpDemo, fidoDomainDemo, registerAuthDemo };
