// Every element the script touches is found by its id; a missing one is a
// fault of the page and fails loudly.
export function elementById(id) {
  const element = document.getElementById(id);
  if (!element) throw new Error(`The page has no element #${id}`);
  return element;
}
