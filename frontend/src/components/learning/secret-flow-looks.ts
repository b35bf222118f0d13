// How the secret-flow diagram colours its three kinds of data and reads the
// direction of an arrow and the tone of a lane.
import type { SecretKind } from './content-blocks';

export interface KindLook {
  dot: string;
  chip: string;
  arrow: string;
}

// Whole class names, so the style build finds every one of them.
const kindLooks: Record<SecretKind, KindLook> = {
  secret: { dot: 'bg-rose-400', chip: 'border-rose-500/40 bg-rose-500/15 text-rose-100', arrow: 'text-rose-400' },
  local: { dot: 'bg-amber-400', chip: 'border-amber-500/40 bg-amber-500/15 text-amber-100', arrow: 'text-amber-400' },
  safe: { dot: 'bg-emerald-400', chip: 'border-emerald-500/40 bg-emerald-500/15 text-emerald-100', arrow: 'text-emerald-400' },
};

// A kind the diagram does not know claims neither danger nor safety.
const unknownKind: KindLook = { dot: 'bg-slate-400', chip: 'border-white/15 bg-white/5 text-slate-200', arrow: 'text-slate-400' };

export function kindLook(kind: string): KindLook {
  return Object.hasOwn(kindLooks, kind) ? kindLooks[kind as SecretKind] : unknownKind;
}

// An arrow's head: before its chip, after it, or none for any other value.
export function arrowHead(dir: string): 'left' | 'right' | null {
  return dir === 'left' || dir === 'right' ? dir : null;
}

// Only 'danger' draws a lane as dangerous; every other tone looks safe.
export function laneIsDangerous(tone: string): boolean {
  return tone === 'danger';
}
