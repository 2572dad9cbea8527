// The program's version text.
export const APP_VERSION = "1.1.0";
