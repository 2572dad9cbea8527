// Where the deployed services live, as the native configuration names them. The external
// link allow-list is built from these names.

// The hosted backend's project host.
export const BACKEND_HOST = "vellacor.supabase.co";

// The maker's API hosts, in failover order.
export const API_HOSTS = ["api.vellacor.app", "api2.vellacor.app", "api3.vellacor.app"] as const;

// The maker's web site (also reachable through its "www" host).
export const MAKER_SITE = "vellacor.app";

// The hosted backend's platform domain (the project host without its first label): its
// projects' hosts end in it.
export const BACKEND_PLATFORM_DOMAIN = BACKEND_HOST.slice(BACKEND_HOST.indexOf(".") + 1);
