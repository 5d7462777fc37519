/** Returns the text a failure carries: an error object's message, otherwise the value as text. */
export function errorText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}
