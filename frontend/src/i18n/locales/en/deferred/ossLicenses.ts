// The list of open-source licences.
export default {
  title: 'Open Source Licenses',
  desc: 'This app uses the following open source software.',
  searchPlaceholder: 'Filter by name or license',
  count: '{count} items',
  loadFailed: 'Could not load the list of licenses.',
  noText: 'No license text is included.',
  source: 'Source code',
  repository: 'Repository',
  kindFrontend: 'UI',
  kindBackend: 'Native',
};
