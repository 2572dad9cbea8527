// The rows the settings sections are made of: a labelled switch and a section frame.
import type { ReactNode } from "react";

export function SwitchRow({
  label,
  checked,
  disabled,
  onChange,
}: {
  label: string;
  checked: boolean;
  disabled?: boolean;
  onChange(checked: boolean): void;
}) {
  return (
    <label className="settings-row">
      <span>{label}</span>
      <input
        type="checkbox"
        role="switch"
        className="workspace-toggle"
        checked={checked}
        disabled={disabled}
        onChange={(event) => onChange(event.target.checked)}
      />
    </label>
  );
}

export function SettingsSection({
  title,
  name,
  children,
}: {
  title: string;
  name: string;
  children: ReactNode;
}) {
  return (
    <section className="settings-section" data-section={name} aria-label={title}>
      <h2>{title}</h2>
      {children}
    </section>
  );
}
