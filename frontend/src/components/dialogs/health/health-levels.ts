// How a level looks: its sign and its colour for the line, the badge and the
// overall box.
import { CircleCheck, CircleMinus, Lightbulb, OctagonAlert, TriangleAlert } from 'lucide-vue-next';
import type { Component } from 'vue';
import type { HealthCheckLevel } from './health-report';

export interface LevelLook {
  sign: Component;
  text: string;
  border: string;
  badge: string;
}

export const levelLooks: Record<HealthCheckLevel, LevelLook> = {
  ok: { sign: CircleCheck, text: 'text-emerald-400', border: 'border-emerald-500/30', badge: 'bg-emerald-500/15 text-emerald-300' },
  warn: { sign: TriangleAlert, text: 'text-amber-400', border: 'border-amber-500/30', badge: 'bg-amber-500/15 text-amber-300' },
  action: { sign: OctagonAlert, text: 'text-rose-400', border: 'border-rose-500/40', badge: 'bg-rose-500/15 text-rose-300' },
  recommend: { sign: Lightbulb, text: 'text-sky-400', border: 'border-sky-500/30', badge: 'bg-sky-500/15 text-sky-300' },
  skipped: { sign: CircleMinus, text: 'text-slate-400', border: 'border-white/10', badge: 'bg-white/5 text-slate-400' },
};
