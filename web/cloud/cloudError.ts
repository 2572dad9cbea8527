// The error of a request to the hosted backend, named by a short code ("conflict", "network", ...).
export class DesktopCloudError extends Error {
  constructor(
    readonly code: string,
    message: string = code,
  ) {
    super(message);
    this.name = "DesktopCloudError";
  }
}
