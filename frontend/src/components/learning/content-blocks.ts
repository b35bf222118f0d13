// The typed content block: the unit every long text of the documentation,
// the glossary, the key guide and the training lessons is written in. The
// catalogues hold lists of them; ManualBlocks draws a list top to bottom.

export type DeviceIcon = 'smartphone' | 'laptop' | 'securityKey';

export interface ParagraphBlock {
  type: 'p';
  text: string;
}

export interface HeadingBlock {
  type: 'h';
  text: string;
}

export interface ListBlock {
  type: 'list' | 'steps';
  items: string[];
}

export interface DefinitionItem {
  k: string;
  v: string;
  icons?: DeviceIcon[];
}

export interface DefinitionBlock {
  type: 'kv';
  items: DefinitionItem[];
}

export type NoteTone = 'info' | 'warn' | 'danger';

export interface NoteBlock {
  type: 'note';
  tone: NoteTone;
  title: string;
  text: string;
}

export interface FidoFlowBlock {
  type: 'fidoFlow';
  clientTitle: string;
  clientDevice: string;
  step1: string;
  step2: string;
  arrowLabel: string;
  arrowNote?: string;
  serverTitle: string;
  serverDevice: string;
  step3: string;
  step4: string;
}

export interface FidoStructureBlock {
  type: 'fidoStructure';
  title?: string;
  subtitle?: string;
  serverTitle: string;
  serverDesc: string;
  webauthnTitle: string;
  webauthnScope: string;
  webauthnDesc: string;
  clientTitle: string;
  clientDesc: string;
  ctapTitle: string;
  ctapScope: string;
  ctapDesc: string;
  authenticatorTitle: string;
  authenticatorDesc: string;
  fido2Label?: string;
  fido2Desc?: string;
}

// Secret data that crosses the network, secret data that stays on the user's
// own devices, and data that is useless if stolen.
export type SecretKind = 'secret' | 'local' | 'safe';

export const secretKinds: readonly SecretKind[] = ['secret', 'local', 'safe'];

export interface SecretFlowItem {
  text: string;
  kind: SecretKind;
  step?: number;
}

export interface SecretFlowArrow extends SecretFlowItem {
  dir: 'left' | 'right';
}

export interface SecretFlowLane {
  title: string;
  deviceIcon: 'keyboard' | 'securityKey';
  deviceTitle: string;
  device: SecretFlowItem[];
  browser: SecretFlowItem[];
  server: SecretFlowItem[];
  toBrowser: SecretFlowArrow[];
  toServer: SecretFlowArrow[];
  summary: string;
  // 'danger', or anything else for the safe look.
  tone: string;
}

export interface SecretFlowBlock {
  type: 'secretFlow';
  title?: string;
  browserTitle: string;
  serverTitle: string;
  legend: Record<SecretKind, string>;
  lanes: SecretFlowLane[];
  note?: { title: string; text: string };
}

export type ContentBlock =
  | ParagraphBlock
  | HeadingBlock
  | ListBlock
  | DefinitionBlock
  | NoteBlock
  | FidoFlowBlock
  | FidoStructureBlock
  | SecretFlowBlock;

// A titled part of a reference page: a documentation or key-guide section,
// or the glossary's primer.
export interface ContentSection {
  id: string;
  title: string;
  summary: string;
  blocks: ContentBlock[];
}
