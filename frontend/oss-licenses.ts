// Builds /oss-licenses.json, the licence list the About dialog shows, from what actually ships:
//
// - the npm packages whose code ends up in the page's bundle (read from the bundle's module
//   graph, so a dependency that is only used at build time is not listed), plus the build tools
//   whose output is written into the page (Tailwind's base styles), with licence, version and
//   licence files from node_modules and the lockfile;
// - the Debian packages of the libraries the program links (and the header-only libraries it
//   compiles in), with the package's copyright file from /usr/share/doc as licence text and the
//   installed version.
//
// A back-end package whose copyright file or installed version cannot be read fails the build:
// a list that silently drops a library would no longer be true.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Plugin } from 'vite';

export const licenseListFileName = 'oss-licenses.json';

export type PackageKind = 'frontend' | 'backend';

export interface LicensePackage {
  name: string;
  version: string;
  license: string;
  repository?: string;
  source?: string;
  kind: PackageKind;
  texts: number[];
}

export interface LicenseList {
  texts: string[];
  packages: LicensePackage[];
}

// One library of the back end, by the Debian package that holds it on this system.
export interface LinkedLibrary {
  debianPackage: string;
  name: string;
  license: string; // SPDX expression of the upstream project
  repository: string;
}

// What the program links (its ELF NEEDED entries, one package per library) and the header-only
// libraries compiled into it. A library added to the program's link line belongs here too.
export const linkedLibraries: LinkedLibrary[] = [
  { debianPackage: 'libhidapi-hidraw0', name: 'hidapi', license: 'GPL-3.0-only OR BSD-3-Clause OR LicenseRef-HIDAPI', repository: 'https://github.com/libusb/hidapi' },
  { debianPackage: 'libssl3', name: 'OpenSSL', license: 'Apache-2.0', repository: 'https://github.com/openssl/openssl' },
  { debianPackage: 'nlohmann-json3-dev', name: 'JSON for Modern C++', license: 'MIT', repository: 'https://github.com/nlohmann/json' },
  { debianPackage: 'libspdlog1.10', name: 'spdlog', license: 'MIT', repository: 'https://github.com/gabime/spdlog' },
  { debianPackage: 'libfmt9', name: 'fmt', license: 'MIT', repository: 'https://github.com/fmtlib/fmt' },
  { debianPackage: 'libcurl4', name: 'curl (libcurl)', license: 'curl', repository: 'https://github.com/curl/curl' },
  { debianPackage: 'libicu72', name: 'ICU', license: 'Unicode-DFS-2016 AND ICU', repository: 'https://github.com/unicode-org/icu' },
  { debianPackage: 'libbrotli1', name: 'Brotli', license: 'MIT', repository: 'https://github.com/google/brotli' },
  { debianPackage: 'libwebkit2gtk-4.1-0', name: 'WebKitGTK', license: 'LGPL-2.1-or-later AND BSD-2-Clause', repository: 'https://github.com/WebKit/WebKit' },
  { debianPackage: 'libjavascriptcoregtk-4.1-0', name: 'JavaScriptCoreGTK', license: 'LGPL-2.1-or-later AND BSD-2-Clause', repository: 'https://github.com/WebKit/WebKit' },
  { debianPackage: 'libsoup-3.0-0', name: 'libsoup', license: 'LGPL-2.1-or-later', repository: 'https://gitlab.gnome.org/GNOME/libsoup' },
  { debianPackage: 'libgtk-3-0', name: 'GTK', license: 'LGPL-2.1-or-later', repository: 'https://gitlab.gnome.org/GNOME/gtk' },
  { debianPackage: 'libgdk-pixbuf-2.0-0', name: 'GdkPixbuf', license: 'LGPL-2.1-or-later', repository: 'https://gitlab.gnome.org/GNOME/gdk-pixbuf' },
  { debianPackage: 'libglib2.0-0', name: 'GLib', license: 'LGPL-2.1-or-later', repository: 'https://gitlab.gnome.org/GNOME/glib' },
  { debianPackage: 'libstdc++6', name: 'GNU C++ Library (libstdc++)', license: 'GPL-3.0-or-later WITH GCC-exception-3.1', repository: 'https://gcc.gnu.org/git/gcc.git' },
  { debianPackage: 'libgcc-s1', name: 'GCC runtime library (libgcc)', license: 'GPL-3.0-or-later WITH GCC-exception-3.1', repository: 'https://gcc.gnu.org/git/gcc.git' },
  { debianPackage: 'libc6', name: 'GNU C Library', license: 'LGPL-2.1-or-later', repository: 'https://sourceware.org/git/glibc.git' },
];

// Build tools that are not imported by the page but write into it.
export const toolsWritingIntoTheBundle = ['tailwindcss'];

// Licence texts are stored once and referred to by position.
export class LicenseTextStore {
  readonly texts: string[] = [];
  private readonly positions = new Map<string, number>();

  add(text: string): number {
    const known = this.positions.get(text);
    if (known !== undefined) return known;
    const position = this.texts.length;
    this.texts.push(text);
    this.positions.set(text, position);
    return position;
  }
}

// The installed package's folder of a module id such as
// "/x/node_modules/@vue/shared/dist/shared.esm-bundler.js" (the innermost node_modules wins, so
// nested copies of another version are told apart); null for the project's own modules.
export function packageFolderOfModule(moduleId: string): string | null {
  const path = moduleId.replace(/^\0/, '').replace(/\?.*$/, '');
  const marker = '/node_modules/';
  const at = path.lastIndexOf(marker);
  if (at < 0) return null;
  const rest = path.slice(at + marker.length).split('/');
  const nameParts = rest[0]?.startsWith('@') ? 2 : 1;
  if (rest.length < nameParts || rest.slice(0, nameParts).some((part) => part === '')) return null;
  return path.slice(0, at + marker.length) + rest.slice(0, nameParts).join('/');
}

// "git+https://github.com/vuejs/core.git" -> "https://github.com/vuejs/core"; also the
// "github:owner/name" and bare "owner/name" short forms of package.json.
export function repositoryAddress(repository: unknown): string | undefined {
  const raw = typeof repository === 'string' ? repository : isRecord(repository) ? repository.url : undefined;
  if (typeof raw !== 'string' || raw.trim() === '') return undefined;
  let address = raw.trim();
  const shortForm = /^(?:github:)?([\w.-]+\/[\w.-]+)$/.exec(address);
  if (shortForm) return `https://github.com/${shortForm[1]}`;
  address = address.replace(/^git\+/, '').replace(/^git:\/\//, 'https://').replace(/^ssh:\/\/git@/, 'https://');
  address = address.replace(/^git@([^:]+):/, 'https://$1/');
  return address.replace(/\.git$/, '');
}

const licenseFilePattern = /^(licen[cs]e|copying)([-._].*)?$/i;

export function licenseFileNames(fileNames: string[]): string[] {
  return fileNames.filter((fileName) => licenseFilePattern.test(fileName)).sort();
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function readJson(path: string): Record<string, unknown> {
  const value: unknown = JSON.parse(readFileSync(path, 'utf8'));
  if (!isRecord(value)) throw new Error(`${path} does not hold a JSON object`);
  return value;
}

interface LockEntry {
  license?: unknown;
  dev?: unknown;
  devOptional?: unknown;
}

function lockEntries(projectRoot: string): Record<string, LockEntry> {
  const packages = readJson(join(projectRoot, 'package-lock.json')).packages;
  if (!isRecord(packages)) throw new Error('package-lock.json has no "packages" map (lockfile version 2 or later needed)');
  return packages as Record<string, LockEntry>;
}

// The lockfile's key of an installed package's folder, from its outermost
// node_modules on: a node_modules that links to another folder (a second
// working copy sharing one install) gives module ids outside the project.
function lockKeyOf(folder: string): string {
  return folder.slice(folder.indexOf('/node_modules/') + 1);
}

function frontendPackage(folder: string, lock: Record<string, LockEntry>, store: LicenseTextStore, shippedAsCode: boolean): LicensePackage {
  const lockKey = lockKeyOf(folder);
  const entry = lock[lockKey];
  if (!entry) throw new Error(`${lockKey} is in the bundle but not in package-lock.json`);
  if (shippedAsCode && (entry.dev === true || entry.devOptional === true)) {
    throw new Error(`${lockKey} is a development dependency but its code is in the bundle: make it a dependency`);
  }
  const manifest = readJson(join(folder, 'package.json'));
  const license = typeof entry.license === 'string' ? entry.license : manifest.license;
  if (typeof license !== 'string' || license === '') throw new Error(`${lockKey} declares no licence`);
  const texts = licenseFileNames(readdirSync(folder)).map((fileName) => store.add(readFileSync(join(folder, fileName), 'utf8')));
  const record: LicensePackage = { name: String(manifest.name), version: String(manifest.version), license, kind: 'frontend', texts };
  const repository = repositoryAddress(manifest.repository);
  if (repository) record.repository = repository;
  return record;
}

// The front end's packages, sorted by name and version; each package folder once.
export function frontendPackages(projectRoot: string, bundledModuleIds: Iterable<string>, store: LicenseTextStore): LicensePackage[] {
  const lock = lockEntries(projectRoot);
  const folders = new Map<string, boolean>();
  for (const moduleId of bundledModuleIds) {
    const folder = packageFolderOfModule(moduleId);
    if (folder) folders.set(folder, true);
  }
  for (const tool of toolsWritingIntoTheBundle) {
    const folder = join(projectRoot, 'node_modules', tool);
    if (!folders.has(folder)) folders.set(folder, false);
  }
  const records = [...folders].map(([folder, shippedAsCode]) => frontendPackage(folder, lock, store, shippedAsCode));
  return records.sort((a, b) => a.name.localeCompare(b.name) || a.version.localeCompare(b.version));
}

export interface InstalledDebianPackage {
  version: string;
  sourcePackage: string;
  sourceVersion: string;
  copyright: string;
}

export type DebianPackageReader = (debianPackage: string) => InstalledDebianPackage;

export function readInstalledDebianPackage(debianPackage: string): InstalledDebianPackage {
  const copyrightPath = `/usr/share/doc/${debianPackage}/copyright`;
  if (!existsSync(copyrightPath)) {
    throw new Error(`${copyrightPath} is missing: install ${debianPackage} (scripts/setup) so the licence list stays complete`);
  }
  let fields: string[];
  try {
    const answer = execFileSync('dpkg-query', ['-W', '-f=${Version}\\t${source:Package}\\t${source:Version}', debianPackage], { encoding: 'utf8' });
    fields = answer.split('\t');
  } catch (error) {
    throw new Error(`dpkg-query cannot tell the installed version of ${debianPackage}: ${String(error)}`);
  }
  const [version = '', sourcePackage = '', sourceVersion = ''] = fields;
  if (version === '' || sourcePackage === '' || sourceVersion === '') throw new Error(`${debianPackage} is not installed`);
  return { version, sourcePackage, sourceVersion, copyright: readFileSync(copyrightPath, 'utf8') };
}

// The source package's page in the Debian archive, at the installed version. Debian package
// names and versions use only characters that may stand in a URL path as they are.
export function debianSourceAddress(sourcePackage: string, sourceVersion: string): string {
  const plain = /^[A-Za-z0-9.+~:_-]+$/;
  if (!plain.test(sourcePackage) || !plain.test(sourceVersion)) {
    throw new Error(`unexpected Debian source package or version: ${sourcePackage} ${sourceVersion}`);
  }
  return `https://sources.debian.org/src/${sourcePackage}/${sourceVersion}/`;
}

export function backendPackages(libraries: LinkedLibrary[], readPackage: DebianPackageReader, store: LicenseTextStore): LicensePackage[] {
  return libraries.map((library) => {
    const installed = readPackage(library.debianPackage);
    return {
      name: library.name,
      version: installed.version,
      license: library.license,
      repository: library.repository,
      source: debianSourceAddress(installed.sourcePackage, installed.sourceVersion),
      kind: 'backend',
      texts: [store.add(installed.copyright)],
    };
  });
}

export function buildLicenseList(projectRoot: string, bundledModuleIds: Iterable<string>, readPackage: DebianPackageReader = readInstalledDebianPackage): LicenseList {
  const store = new LicenseTextStore();
  const packages = [...frontendPackages(projectRoot, bundledModuleIds, store), ...backendPackages(linkedLibraries, readPackage, store)];
  return { texts: store.texts, packages };
}

// Emits the list beside the bundle once the bundle's modules are known.
export function ossLicensesPlugin(projectRoot: string): Plugin {
  return {
    name: 'zevrin-oss-licenses',
    apply: 'build',
    generateBundle(_options, bundle) {
      const moduleIds: string[] = [];
      for (const output of Object.values(bundle)) {
        if (output.type !== 'chunk') continue;
        // Modules tree-shaken down to nothing put no code of theirs into the page.
        for (const [moduleId, rendered] of Object.entries(output.modules)) {
          if (rendered.renderedLength > 0) moduleIds.push(moduleId);
        }
      }
      let list: LicenseList;
      try {
        list = buildLicenseList(projectRoot, moduleIds);
      } catch (error) {
        this.error(`The licence list cannot be built: ${error instanceof Error ? error.message : String(error)}`);
      }
      this.emitFile({ type: 'asset', fileName: licenseListFileName, source: JSON.stringify(list) });
    },
  };
}
