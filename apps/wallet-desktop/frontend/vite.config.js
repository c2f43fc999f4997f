import { defineConfig } from 'vite';

// `vite build` writes the shipped page to dist/: index.html, one module
// script and one style sheet under assets/ with content-tagged names, and the
// mark image. `vite build --mode bench` writes the same page to bench-dist/
// for the browser tests, its entry wrapped by one that also hands the page's
// common functions to the tests.
const BENCH_ENTRY = '/tests/browser/bench-entry.js';

function benchEntry() {
  return {
    name: 'bench-entry',
    transformIndexHtml: {
      order: 'pre',
      handler: (html) => {
        if (!html.includes('"/src/main.js"')) throw new Error('index.html no longer loads /src/main.js');
        return html.replace('"/src/main.js"', `"${BENCH_ENTRY}"`);
      },
    },
  };
}

export default defineConfig(({ mode }) => {
  const bench = mode === 'bench';
  return {
    base: '/',
    plugins: bench ? [benchEntry()] : [],
    server: { host: '127.0.0.1', port: 1420, strictPort: true },
    build: {
      outDir: bench ? 'bench-dist' : 'dist',
      emptyOutDir: true,
      target: 'es2020',
      assetsInlineLimit: 0,
      modulePreload: { polyfill: false },
      reportCompressedSize: false,
    },
  };
});
