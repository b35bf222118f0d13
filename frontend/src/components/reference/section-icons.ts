// The icon of each documentation and key-guide section, chosen by its id; an
// id not listed gets the page's default icon.
import type { Component } from 'vue';
import {
  BadgeCheck,
  BookOpen,
  Boxes,
  Building2,
  CircleHelp,
  Cpu,
  Database,
  FileKey,
  Files,
  Fingerprint,
  FlaskConical,
  HardDrive,
  Key,
  Layers,
  ListChecks,
  Nfc,
  RotateCcw,
  Shield,
  SlidersVertical,
  Sparkles,
  Stethoscope,
  Usb,
} from 'lucide-vue-next';

const documentationIcons: Record<string, Component> = {
  overview: BookOpen,
  setup: Sparkles,
  hardware: Cpu,
  mds: BadgeCheck,
  health: Stethoscope,
  pin: Shield,
  passkey: FileKey,
  bio: Fingerprint,
  advanced: SlidersVertical,
  inventory: Key,
  kitting: Boxes,
  backup: HardDrive,
  reset: RotateCcw,
  playground: FlaskConical,
  u2f: Usb,
  troubleshooting: CircleHelp,
  data: Database,
};

const keyGuideIcons: Record<string, Component> = {
  intro: Sparkles,
  connector: Usb,
  nfc: Nfc,
  features: Layers,
  storage: Database,
  business: Building2,
  trust: BadgeCheck,
  backup: Files,
  summary: ListChecks,
};

function iconFrom(icons: Record<string, Component>, id: string, fallback: Component): Component {
  return Object.hasOwn(icons, id) ? icons[id]! : fallback;
}

export function documentationIcon(id: string): Component {
  return iconFrom(documentationIcons, id, BookOpen);
}

export function keyGuideIcon(id: string): Component {
  return iconFrom(keyGuideIcons, id, Sparkles);
}
