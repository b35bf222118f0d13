// The services of the window's shell: program name and version, the
// playground's relying party, the save dialog, opening links and folders, and
// developer mode, which the back end holds and switches on only after the
// window itself saw the unlock keys.
import { commands, type CommandArgs } from './commands';

export function appName(): Promise<string> {
  return commands['plugin:app|name']();
}

export function appVersion(): Promise<string> {
  return commands['plugin:app|version']();
}

// The relying party the back end's playground works under, a setting of its build.
export function playgroundRpId(): Promise<string> {
  return commands['plugin:app|playground_rp_id']();
}

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: FileFilter[];
}

// Resolves with the chosen path, or null when the user cancels.
export function saveDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  const args: CommandArgs<'plugin:dialog|save'> = {};
  if (options.title !== undefined) args.title = options.title;
  if (options.defaultPath !== undefined) args.defaultPath = options.defaultPath;
  if (options.filters !== undefined) args.filters = options.filters;
  return commands['plugin:dialog|save'](args);
}

export function openUrl(url: string): Promise<void> {
  return commands['plugin:opener|open_url']({ url });
}

export function revealItemInDir(path: string): Promise<void> {
  return commands['plugin:opener|reveal_item_in_dir']({ path });
}

export function developerModeStatus(): Promise<boolean> {
  return commands['plugin:devmode|status']();
}

// Resolves with whether this call switched developer mode on; rejects when
// the window did not see the unlock keys typed just before.
export function unlockDeveloperMode(): Promise<boolean> {
  return commands['plugin:devmode|unlock']();
}

export function lockDeveloperMode(): Promise<void> {
  return commands['plugin:devmode|lock']();
}
