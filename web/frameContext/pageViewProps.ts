import type { Account } from "../tasks/workspaceTypes";
import type { Page } from "./pages";

/** What the frame gives every page's view; a view reads the props it needs. */
export interface PageViewProps {
  page: Page;
  owner: string;
  account: Account;
  locale: string;
  label: string;
}
