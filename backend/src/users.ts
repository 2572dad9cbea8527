// The user record: its columns, its JSON form and the address check.

export type UserRow = Record<string, unknown> & { id: string; email: string };

export const USER_COLUMNS = `id, email, email_confirmed_at, new_email, raw_user_meta_data, raw_app_meta_data,
  identities, created_at, updated_at`;

export function normalizeEmail(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const email = value.trim().toLowerCase();
  return email.length <= 254 && /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(email) ? email : null;
}

export function userJson(row: UserRow) {
  const iso = (value: unknown) => (value instanceof Date ? value.toISOString() : (value ?? null));
  const user: Record<string, unknown> = {
    id: row.id,
    aud: "authenticated",
    role: "authenticated",
    email: row.email,
    email_confirmed_at: iso(row.email_confirmed_at),
    phone: "",
    app_metadata: row.raw_app_meta_data,
    user_metadata: row.raw_user_meta_data,
    identities: row.identities,
    created_at: iso(row.created_at),
    updated_at: iso(row.updated_at),
  };
  if (row.new_email) user.new_email = row.new_email;
  return user;
}
