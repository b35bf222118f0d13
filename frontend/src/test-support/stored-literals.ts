// The local-storage keys and the terms version as they are spelled in users'
// storage. Tests use these rather than the program's own constants, so that a
// misspelt key or version fails instead of agreeing with itself.
export const storedKeys = {
  locale: 'zevrin-locale',
  termsAccepted: 'zevrin-terms-accepted',
  mdsInitialFetchAttempted: 'zevrin-mds-initial-fetch-attempted',
  sidebarCollapsed: 'zevrin_sidebar_collapsed',
  devModeEnabled: 'zevrin_dev_mode_enabled',
  ctapHistory: 'zevrin_ctap_history',
  kittingSettings: 'zevrin-kitting-settings',
  learningProgress: 'zevrin-learning-progress',
  learningCompletedAt: 'zevrin-learning-completed-at',
} as const;

export const currentTermsVersion = '2026-10-13';
