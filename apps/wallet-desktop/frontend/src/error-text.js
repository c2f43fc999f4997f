// The text shown for a failure: a text as it is, an error's non-empty
// message, else the caller's fallback.
export function errorText(failure, fallback) {
  if (typeof failure === 'string') return failure;
  if (failure !== null && typeof failure === 'object') {
    let message;
    try {
      message = failure.message;
    } catch {
      message = undefined;
    }
    if (typeof message === 'string' && message !== '') return message;
  }
  return fallback;
}
