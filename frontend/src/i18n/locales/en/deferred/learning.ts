import pinRetryDemo from './learning-demos/pinRetryDemo';
import phishingDemo from './learning-demos/phishingDemo';

export default { pinRetryDemo, phishingDemo };
