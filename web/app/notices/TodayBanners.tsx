// The today page's banners: the update banner, then the maker's notice. A chunk of its own,
// since neither has anything to show before its first check.
import { RemoteNotice } from "./RemoteNotice";
import { UpdateBanner } from "../../updates/UpdateNotices";

export default function TodayBanners({
  locale,
  onDownload,
}: {
  locale: string;
  onDownload: (url: string) => void;
}) {
  return (
    <>
      <UpdateBanner locale={locale} onDownload={onDownload} />
      <RemoteNotice locale={locale} />
    </>
  );
}
