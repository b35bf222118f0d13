// A ledger record's colour comes from the ledger file and from backups: it is
// used only in the one form the page writes, "#RRGGBB", and only as a style
// value, so nothing else in it can reach the page.
const hexColour = /^#[0-9a-fA-F]{6}$/;

export function recordColour(colorTag: unknown): string | null {
  return typeof colorTag === 'string' && hexColour.test(colorTag) ? colorTag : null;
}

// The tile behind the key's picture: the colour with an alpha byte appended.
export function tintedTileStyle(colour: string | null): Record<string, string> {
  return colour ? { backgroundColor: `${colour}18`, borderColor: `${colour}60` } : {};
}
