// A catalogue value with every text replaced by its kind, and the members
// named in sharedMembers kept as they are (ids, block types and other values
// the screens act on), so two languages can be compared for ids, order,
// kinds and list lengths. Members in perLanguage are left out.
export function catalogueShape(
  value: unknown,
  sharedMembers: ReadonlySet<string>,
  perLanguage: ReadonlySet<string> = new Set(),
  member = '',
): unknown {
  if (sharedMembers.has(member)) return value;
  if (Array.isArray(value)) return value.map((item) => catalogueShape(item, sharedMembers, perLanguage));
  if (typeof value === 'object' && value !== null) {
    return Object.fromEntries(
      Object.entries(value)
        .filter(([key]) => !perLanguage.has(key))
        .map(([key, inner]) => [key, catalogueShape(inner, sharedMembers, perLanguage, key)]),
    );
  }
  return typeof value;
}
