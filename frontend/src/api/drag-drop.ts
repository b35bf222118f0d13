// Files dragged onto the window, as typed events.
import { isRecord } from '../bridge';
import { events, onEvent } from './events';

export interface DropPosition {
  x: number;
  y: number;
}

export type DragDropEvent =
  | { type: 'enter'; paths: string[]; position: DropPosition }
  | { type: 'over'; position: DropPosition }
  | { type: 'drop'; paths: string[]; position: DropPosition }
  | { type: 'leave' };

function readPaths(payload: unknown): string[] {
  const paths = isRecord(payload) ? payload.paths : undefined;
  return Array.isArray(paths) ? paths.filter((path): path is string => typeof path === 'string') : [];
}

function readPosition(payload: unknown): DropPosition {
  const position = isRecord(payload) ? payload.position : undefined;
  if (!isRecord(position)) return { x: 0, y: 0 };
  const x = typeof position.x === 'number' ? position.x : 0;
  const y = typeof position.y === 'number' ? position.y : 0;
  return { x, y };
}

export async function onDragDrop(handler: (event: DragDropEvent) => void): Promise<() => void> {
  const unlisteners = await Promise.all([
    onEvent(events.dragEnter, (payload) =>
      handler({ type: 'enter', paths: readPaths(payload), position: readPosition(payload) }),
    ),
    onEvent(events.dragOver, (payload) => handler({ type: 'over', position: readPosition(payload) })),
    onEvent(events.dragDrop, (payload) =>
      handler({ type: 'drop', paths: readPaths(payload), position: readPosition(payload) }),
    ),
    onEvent(events.dragLeave, () => handler({ type: 'leave' })),
  ]);
  return () => unlisteners.forEach((unlisten) => unlisten());
}
