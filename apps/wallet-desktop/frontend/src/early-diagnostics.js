// Imported first by the entry module, so that these listeners exist before
// any other page code runs.
import { installRuntimeDiagnostics } from './runtime-diagnostic.js';

installRuntimeDiagnostics(window);
