import type { PageViewProps } from "../../frameContext/pageViewProps";

// A page whose view is not part of the program yet: its title over an empty region.
export default function PagePlaceholder({ label }: PageViewProps) {
  return (
    <section className="workspace-page" aria-label={label}>
      <h1 className="workspace-page-title">{label}</h1>
    </section>
  );
}
