// A page counts a modal as open while the document holds an element marked
// aria-modal="true" or an open dialog element; global shortcuts then do nothing.
export function isModalOpen(doc: Document = document): boolean {
  return doc.querySelector('[aria-modal="true"], dialog[open]') !== null;
}
