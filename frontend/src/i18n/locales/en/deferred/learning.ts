import pinRetryDemo from './learning-demos/pinRetryDemo';

export default { pinRetryDemo };
