// The background utilities a class list sets without a state prefix: a button
// given two of them shows whichever the style sheet lists last.
export function restingBackgrounds(classes: string[]): string[] {
  return classes.filter((name) => name.startsWith('bg-'));
}
