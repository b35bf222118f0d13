// The developer tools page.
export default {
  title: 'Developer Tools',
  subtitle: 'Low-level tools for examining security keys and the data they exchange.',
  tabConsole: 'CTAP Console',
  tabConsoleDesc: 'Send raw CTAPHID commands and read every packet',
};
