// Mail of the authentication paths. Nothing is sent: every mail is kept in the outbox, and in
// development mode it is also printed on the console and readable at a loopback-only endpoint.
import type pg from "pg";
import { normalizeEmail } from "./users.js";

export type MailKind = "signup" | "recovery" | "email_change" | "magiclink";

export class Mailer {
  constructor(
    private readonly pool: pg.Pool,
    private readonly print: boolean,
  ) {}

  async send(to: string, kind: MailKind, code: string | null, link: string | null = null) {
    await this.pool.query(
      "insert into auth.outbox (recipient, kind, code, link) values ($1, $2, $3, $4)",
      [to, kind, code, link],
    );
    if (this.print)
      console.log(`mail to ${to}: code ${code ?? "none"}${link ? ` link ${link}` : ""}`);
  }

  /** The mails to one address, oldest first. */
  async outbox(email: string) {
    const result = await this.pool.query(
      `select recipient as "to", kind, code, link, internal.iso(sent_at) as "sentAt"
       from auth.outbox where recipient = $1 order by id`,
      [normalizeEmail(email) ?? ""],
    );
    return result.rows;
  }
}
