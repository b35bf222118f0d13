// The eight colours a record can be given; the first is the default.
export const colorPalette = ['#10B981', '#06B6D4', '#3B82F6', '#8B5CF6', '#EC4899', '#F59E0B', '#EF4444', '#64748B'] as const;

export const defaultColor: string = colorPalette[0];
