// @vitest-environment node
import { cpSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  backendPackages,
  buildLicenseList,
  debianSourceAddress,
  LicenseTextStore,
  licenseFileNames,
  linkedLibraries,
  packageFolderOfModule,
  repositoryAddress,
  type InstalledDebianPackage,
} from './oss-licenses';

describe('packageFolderOfModule', () => {
  it.each([
    ['/p/node_modules/vue/dist/vue.runtime.esm-bundler.js', '/p/node_modules/vue'],
    ['/p/node_modules/@vue/shared/dist/shared.esm-bundler.js', '/p/node_modules/@vue/shared'],
    ['/p/node_modules/vue-i18n/node_modules/@vue/devtools-api/lib/index.js', '/p/node_modules/vue-i18n/node_modules/@vue/devtools-api'],
    ['\0/p/node_modules/pinia/dist/pinia.mjs?commonjs-proxy', '/p/node_modules/pinia'],
    ['/p/src/App.vue', null],
    ['\0plugin-vue:export-helper', null],
    ['/p/node_modules/@scope', null],
  ])('%s is in %s', (moduleId, folder) => {
    expect(packageFolderOfModule(moduleId)).toBe(folder);
  });
});

describe('repositoryAddress', () => {
  it.each([
    [{ type: 'git', url: 'git+https://github.com/vuejs/core.git' }, 'https://github.com/vuejs/core'],
    ['https://github.com/lucide-icons/lucide.git', 'https://github.com/lucide-icons/lucide'],
    ['git://github.com/a/b.git', 'https://github.com/a/b'],
    ['git@github.com:a/b.git', 'https://github.com/a/b'],
    ['github:owner/name', 'https://github.com/owner/name'],
    ['owner/name', 'https://github.com/owner/name'],
    [{ type: 'git' }, undefined],
    ['', undefined],
    [undefined, undefined],
  ])('%j gives %s', (repository, address) => {
    expect(repositoryAddress(repository)).toBe(address);
  });
});

it('finds the licence files of a package folder and nothing else', () => {
  expect(licenseFileNames(['README.md', 'LICENSE', 'package.json', 'licence.txt', 'COPYING', 'LICENSE-MIT', 'licenses.json.d.ts.map', 'dist'])).toEqual([
    'COPYING',
    'LICENSE',
    'LICENSE-MIT',
    'licence.txt',
  ]);
});

it('stores each licence text once', () => {
  const store = new LicenseTextStore();
  expect([store.add('MIT text'), store.add('ISC text'), store.add('MIT text')]).toEqual([0, 1, 0]);
  expect(store.texts).toEqual(['MIT text', 'ISC text']);
});

it('names the Debian source page at the installed version and refuses odd characters', () => {
  expect(debianSourceAddress('spdlog', '1:1.10.0+ds-0.4')).toBe('https://sources.debian.org/src/spdlog/1:1.10.0+ds-0.4/');
  expect(() => debianSourceAddress('a/b', '1')).toThrow(/unexpected/);
});

describe('the back end part', () => {
  const installed = (copyright: string): InstalledDebianPackage => ({ version: '2.0-1', sourcePackage: 'src', sourceVersion: '2.0-1', copyright });

  it('takes the version and the copyright file of each installed package, sharing equal texts', () => {
    const store = new LicenseTextStore();
    const libraries = [
      { debianPackage: 'liba1', name: 'A', license: 'MIT', repository: 'https://example.org/a' },
      { debianPackage: 'liba-extra1', name: 'A extra', license: 'MIT', repository: 'https://example.org/a' },
    ];
    const records = backendPackages(libraries, () => installed('one copyright file'), store);
    expect(records).toEqual([
      { name: 'A', version: '2.0-1', license: 'MIT', repository: 'https://example.org/a', source: 'https://sources.debian.org/src/src/2.0-1/', kind: 'backend', texts: [0] },
      { name: 'A extra', version: '2.0-1', license: 'MIT', repository: 'https://example.org/a', source: 'https://sources.debian.org/src/src/2.0-1/', kind: 'backend', texts: [0] },
    ]);
  });

  it('fails when a linked library cannot be read, instead of leaving it out', () => {
    const store = new LicenseTextStore();
    const missing = () => {
      throw new Error('/usr/share/doc/libz/copyright is missing');
    };
    expect(() => backendPackages(linkedLibraries, missing, store)).toThrow(/missing/);
  });
});

describe('the whole list from a project folder', () => {
  let root: string;

  function writePackage(path: string, manifest: Record<string, unknown>, files: Record<string, string> = {}) {
    const folder = join(root, path);
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, 'package.json'), JSON.stringify(manifest));
    for (const [name, text] of Object.entries(files)) writeFileSync(join(folder, name), text);
  }

  beforeEach(() => {
    root = mkdtempSync(join(tmpdir(), 'oss-licenses-'));
    writeFileSync(
      join(root, 'package-lock.json'),
      JSON.stringify({
        lockfileVersion: 3,
        packages: {
          '': { name: 'app' },
          'node_modules/b': { version: '1.0.0', license: 'MIT' },
          'node_modules/a': { version: '2.0.0', license: 'ISC' },
          'node_modules/a/node_modules/b': { version: '0.9.0', license: 'MIT OR Apache-2.0' },
          'node_modules/tailwindcss': { version: '4.0.0', license: 'MIT', dev: true },
          'node_modules/vitest': { version: '4.0.0', license: 'MIT', dev: true },
        },
      }),
    );
    writePackage('node_modules/a', { name: 'a', version: '2.0.0', repository: 'github:o/a' }, { LICENSE: 'ISC text' });
    writePackage('node_modules/b', { name: 'b', version: '1.0.0' }, { LICENSE: 'MIT text' });
    writePackage('node_modules/a/node_modules/b', { name: 'b', version: '0.9.0' }, { 'LICENSE-MIT': 'MIT text', 'LICENSE-APACHE': 'Apache text' });
    writePackage('node_modules/tailwindcss', { name: 'tailwindcss', version: '4.0.0' }, { LICENSE: 'MIT text' });
    writePackage('node_modules/vitest', { name: 'vitest', version: '4.0.0' }, { LICENSE: 'MIT text' });
  });

  afterEach(() => rmSync(root, { recursive: true, force: true }));

  const debian = (): InstalledDebianPackage => ({ version: '1', sourcePackage: 's', sourceVersion: '1', copyright: 'Debian copyright' });

  it('lists the bundled packages (each version once) and the style tool, then the back end', () => {
    const list = buildLicenseList(
      root,
      [
        join(root, 'src/main.ts'),
        join(root, 'node_modules/a/index.js'),
        join(root, 'node_modules/a/other.js'),
        join(root, 'node_modules/b/index.js'),
        join(root, 'node_modules/a/node_modules/b/index.js'),
      ],
      debian,
    );
    const frontend = list.packages.filter((record) => record.kind === 'frontend');
    expect(frontend.map((record) => [record.name, record.version, record.license])).toEqual([
      ['a', '2.0.0', 'ISC'],
      ['b', '0.9.0', 'MIT OR Apache-2.0'],
      ['b', '1.0.0', 'MIT'],
      ['tailwindcss', '4.0.0', 'MIT'],
    ]);
    expect(frontend[0]?.repository).toBe('https://github.com/o/a');
    expect(frontend[1]?.texts.map((position) => list.texts[position])).toEqual(['Apache text', 'MIT text']);
    expect(frontend[2]?.texts).toEqual(frontend[3]?.texts);
    expect(frontend.some((record) => 'source' in record)).toBe(false);
    const backend = list.packages.slice(frontend.length);
    expect(backend.length).toBe(linkedLibraries.length);
    expect(backend.every((record) => record.kind === 'backend' && record.source !== undefined)).toBe(true);
    expect(list.texts.filter((text) => text === 'Debian copyright')).toHaveLength(1);
  });

  it('reads packages whose module ids lie where a linked node_modules leads', () => {
    const elsewhere = mkdtempSync(join(tmpdir(), 'oss-licenses-install-'));
    try {
      cpSync(join(root, 'node_modules'), join(elsewhere, 'node_modules'), { recursive: true });
      const list = buildLicenseList(root, [join(elsewhere, 'node_modules/a/node_modules/b/index.js')], debian);
      const frontend = list.packages.filter((record) => record.kind === 'frontend');
      expect(frontend.map((record) => [record.name, record.version])).toEqual([
        ['b', '0.9.0'],
        ['tailwindcss', '4.0.0'],
      ]);
    } finally {
      rmSync(elsewhere, { recursive: true, force: true });
    }
  });

  it('refuses a development dependency whose code is in the bundle', () => {
    expect(() => buildLicenseList(root, [join(root, 'node_modules/vitest/index.js')], debian)).toThrow(/development dependency/);
  });

  it('refuses a bundled package that the lockfile does not know', () => {
    writePackage('node_modules/stray', { name: 'stray', version: '1.0.0', license: 'MIT' });
    expect(() => buildLicenseList(root, [join(root, 'node_modules/stray/index.js')], debian)).toThrow(/not in package-lock/);
  });
});
