import { Cloud, Search, UserRound } from "lucide-react";
import type { DesktopCloudState } from "../../cloud/desktopCloud";
import { cloudText } from "../../cloud/cloudText";
import type { SaveStatus } from "../../tasks/store/workspaceStore";
import { shortcutAccelerator, shortcutLabel } from "../../shell/bridge";
import { PressButton } from "../../shell/components/PressButton";
import { chineseTextTag } from "../../shell/localisation";
import { Mascot } from "../../shell/mascot/Mascot";
import { greeting } from "./greeting";
import { PAGE_ICONS, PAGE_SHORTCUT_ORDER, pageLabel, type Page } from "../../frameContext/pages";
import { syncCardLabel, syncStatusText } from "./syncStatus";

export interface SidebarProps {
  locale: string;
  pages: readonly Page[];
  page: Page;
  onNavigate: (page: Page) => void;
  /** Opens the account's profile on the settings page. */
  onAccount: () => void;
  hour: number;
  counts: { left: number; done: number };
  /** Pickup codes still to collect, shown beside the parcels page. */
  parcelCount?: number;
  cloud: DesktopCloudState;
  saveStatus: SaveStatus;
  onOpenPalette: () => void;
}

export function Sidebar(props: SidebarProps) {
  const { locale, counts } = props;
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  const line =
    counts.left > 0
      ? isZh
        ? zh`今天還有 ${counts.left} 件事`
        : `${counts.left} left`
      : counts.done > 0
        ? isZh
          ? zh`今天都完成了`
          : "All done"
        : "";
  const syncLabel = syncCardLabel(locale, props.cloud);
  const accountLine =
    props.saveStatus === "saving"
      ? isZh
        ? zh`保存中…`
        : "Saving…"
      : props.saveStatus === "error"
        ? isZh
          ? zh`尚未保存`
          : "Not saved"
        : isZh
          ? zh`本機資料已保存`
          : "Saved on this computer";

  return (
    <aside className="workspace-sidebar">
      <PressButton
        className="sidebar-palette-button"
        aria-label={isZh ? zh`快速指令` : "Search and commands"}
        aria-keyshortcuts={shortcutAccelerator("k")}
        onClick={props.onOpenPalette}
      >
        <Search size={16} aria-hidden="true" />
        <span className="sidebar-nav-label">{isZh ? zh`快速指令` : "Search"}</span>
        <kbd>{shortcutLabel("K")}</kbd>
      </PressButton>
      <div className="sidebar-greeting">
        <Mascot mood={counts.left === 0 && counts.done > 0 ? "happy" : "idle"} />
        <div>
          <div className="sidebar-greeting-title">{greeting(locale, props.hour)}</div>
          {line && <div className="sidebar-greeting-line">{line}</div>}
        </div>
      </div>

      <nav className="sidebar-nav" aria-label={isZh ? zh`主要導覽` : "Main navigation"}>
        {props.pages.map((page) => {
          const Icon = PAGE_ICONS[page];
          const label = pageLabel(locale, page);
          const place = PAGE_SHORTCUT_ORDER.indexOf(page);
          const shortcut = place >= 0 ? String(place + 1) : undefined;
          const selected = page === props.page;
          return (
            <PressButton
              key={page}
              className="sidebar-nav-button"
              data-page={page}
              aria-current={selected ? "page" : undefined}
              data-selected={selected || undefined}
              title={shortcut ? `${label} (${shortcutLabel(shortcut)})` : undefined}
              aria-keyshortcuts={shortcut ? shortcutAccelerator(shortcut) : undefined}
              onClick={() => props.onNavigate(page)}
            >
              <Icon size={18} aria-hidden="true" />
              <span className="sidebar-nav-label">{label}</span>
              {page === "today" && counts.left > 0 && (
                <>
                  <span className="sidebar-badge" aria-hidden="true">
                    {counts.left > 99 ? "99+" : counts.left}
                  </span>
                  <span className="visually-hidden">
                    {isZh ? zh`，${counts.left} 件待辦` : `, ${counts.left} to do`}
                  </span>
                </>
              )}
              {page === "parcels" && (props.parcelCount ?? 0) > 0 && (
                <>
                  <span className="sidebar-badge" aria-hidden="true">
                    {props.parcelCount! > 99 ? "99+" : props.parcelCount}
                  </span>
                  <span className="visually-hidden">
                    {isZh ? zh`，${props.parcelCount} 件待取` : `, ${props.parcelCount} to pick up`}
                  </span>
                </>
              )}
            </PressButton>
          );
        })}
      </nav>

      <div className="sidebar-footer">
        <PressButton
          className={["sidebar-sync-card", props.cloud.sync === "error" ? "is-error" : ""]
            .join(" ")
            .trim()}
          aria-label={syncLabel}
          title={syncLabel}
          onClick={() => props.onNavigate("settings")}
        >
          <Cloud size={18} aria-hidden="true" />
          <span>
            <span className="sidebar-sync-title">{cloudText(locale, "cloudSync")}</span>
            <span className="sidebar-sync-status">{syncStatusText(locale, props.cloud)}</span>
          </span>
        </PressButton>
        <PressButton className="sidebar-account" onClick={props.onAccount}>
          <span className="sidebar-avatar" aria-hidden="true">
            <UserRound size={18} />
          </span>
          <span>
            <span className="sidebar-account-name">
              {typeof props.cloud.user?.email === "string" && props.cloud.user.email !== ""
                ? props.cloud.user.email
                : isZh
                  ? zh`訪客`
                  : "Guest"}
            </span>
            <span className="sidebar-account-status">{accountLine}</span>
          </span>
        </PressButton>
      </div>
    </aside>
  );
}
