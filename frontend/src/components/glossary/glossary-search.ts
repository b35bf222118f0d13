// The glossary's terms and how a query finds them: the query and each field
// are normalised (Unicode NFKC, then lower case) and the query must lie inside
// one field, so full-width and half-width letters and digits, and upper and
// lower case, find the same terms, and a match never spans two fields.

export interface GlossaryTerm {
  id: string;
  term: string;
  reading?: string;
  aliases?: string[];
  summary: string;
  body: string[];
  note?: string;
  related: string[];
}

export interface GlossaryCategory {
  id: string;
  title: string;
  terms: GlossaryTerm[];
}

export function normalise(text: string): string {
  return text.normalize('NFKC').toLowerCase();
}

// The query as it is compared: '' means no query.
export function normalisedQuery(query: string): string {
  return normalise(query.trim());
}

function searchedFields(term: GlossaryTerm): string[] {
  const optional = [term.reading, term.note].filter((field): field is string => typeof field === 'string');
  return [term.term, ...optional, ...(term.aliases ?? []), term.summary, ...(term.body ?? [])];
}

export function termMatches(term: GlossaryTerm, query: string): boolean {
  return searchedFields(term).some((field) => normalise(field).includes(query));
}

// Each category keeps its matching terms in their order; empty categories go.
export function filterCategories(categories: readonly GlossaryCategory[], query: string): GlossaryCategory[] {
  const wanted = normalisedQuery(query);
  if (wanted === '') return [...categories];
  return categories
    .map((category) => ({ ...category, terms: (category.terms ?? []).filter((term) => termMatches(term, wanted)) }))
    .filter((category) => category.terms.length > 0);
}

// A related chip names its term by the term's heading, looked up in every
// category of the language, whatever the query; an unknown id shows itself.
export function relatedLabel(categories: readonly GlossaryCategory[], id: string): string {
  for (const category of categories) {
    const found = (category.terms ?? []).find((term) => term.id === id);
    if (found) return found.term;
  }
  return id;
}

export function containsTerm(categories: readonly GlossaryCategory[], id: string): boolean {
  return categories.some((category) => (category.terms ?? []).some((term) => term.id === id));
}
