// The settings section in which the user adds, renames, re-parents and removes task
// categories, with one level of subcategories. Each change goes to the host as one
// category change, applied at once; the host throws when the category rules refuse it.
import { Pencil, Plus, Trash2 } from "lucide-react";
import { useId, useRef, useState, type FormEvent } from "react";
import { PressButton } from "../../shell/components/PressButton";
import {
  categoryFromLabel,
  categoryLabel,
  chineseTextTag,
  translate,
} from "../../shell/localisation";
import type { Account } from "../workspaceTypes";
import { accountCategories } from "./accountCategories";
import type { CategoryChange } from "./categoryChange";
import { UNCATEGORISED } from "./categoryNames";

export interface CategoryEditorProps {
  account: Account;
  locale: string;
  /** Applies the change synchronously; throws when it is refused. */
  onChange: (change: CategoryChange) => void;
  /** Asks before a removal; the window's confirm panel by default. */
  confirm?: (question: string) => boolean;
}

export const NAME_MAX = 500;

function editorTexts(locale: string) {
  const zh = chineseTextTag(locale);
  const isZh = locale.startsWith("zh");
  const key = (name: string, english: string, chinese: string) =>
    translate(locale, name, isZh ? chinese : english);
  return {
    heading: isZh ? zh`分類與子分類` : "Categories and subcategories",
    newCategory: isZh ? zh`新增分類` : "New category",
    parent: isZh ? zh`所屬分類` : "Parent category",
    main: isZh ? zh`主分類` : "Main category",
    unique: isZh
      ? zh`請使用不同的分類名稱，並選擇主分類作為所屬分類。`
      : "Use a unique category name and choose a main category as its parent.",
    removeFailed: isZh ? zh`無法修改分類，請重試。` : "Could not update categories. Please retry.",
    removeQuestion: (name: string) =>
      isZh
        ? zh`刪除「${name}」分類？其中任務會移到未分類，子分類會保留為主分類。`
        : `Delete “${name}”? Its tasks will become uncategorized. Subcategories will remain as main categories.`,
    edit: key("common.edit", "Edit", zh`編輯`),
    remove: key("common.delete", "Delete", zh`刪除`),
    add: key("common.add", "Add", zh`新增`),
    save: key("common.save", "Save", zh`儲存`),
    cancel: key("common.cancel", "Cancel", zh`取消`),
  };
}

/** The main categories in the account's order, each with its children. */
export function categoryTree(account: Account): { name: string; children: string[] }[] {
  const { categories, categoryParents } = accountCategories(account);
  const listed = categories.filter((name) => name !== UNCATEGORISED);
  const parentOf = (name: string) =>
    Object.hasOwn(categoryParents, name) ? categoryParents[name] : undefined;
  return listed
    .filter((name) => parentOf(name) === undefined)
    .map((name) => ({ name, children: listed.filter((child) => parentOf(child) === name) }));
}

/**
 * The stored name a typed label stands for: the edited category keeps its own name while its
 * name or shown label stays as it is; another label may be a built-in category's.
 */
export function typedName(locale: string, label: string, editing: string | null): string {
  if (editing !== null && (label === editing || label === categoryLabel(locale, editing)))
    return editing;
  return categoryFromLabel(locale, label);
}

/**
 * Whether the typed label may name the category: not blank and, unless it is the edited
 * category itself, neither an existing name nor the shown label of one.
 */
export function isFreeName(
  account: Account,
  locale: string,
  label: string,
  editing: string | null,
): boolean {
  const stored = typedName(locale, label, editing);
  if (stored === "") return false;
  if (stored === editing) return true;
  const names = [...accountCategories(account).categories, UNCATEGORISED];
  return !names.some(
    (name) => name !== editing && (name === stored || categoryLabel(locale, name) === label),
  );
}

export function CategoryEditor({ account, locale, onChange, confirm }: CategoryEditorProps) {
  const t = editorTexts(locale);
  const ask = confirm ?? ((question: string) => window.confirm(question));
  const [editing, setEditing] = useState<string | null>(null);
  const [name, setName] = useState("");
  const [parent, setParent] = useState("");
  const [message, setMessage] = useState("");
  const nameRef = useRef<HTMLInputElement>(null);
  const nameId = useId();
  const parentId = useId();

  const tree = categoryTree(account);
  const isParent =
    editing !== null && tree.some((main) => main.name === editing && main.children.length > 0);

  const startEditing = (category: string | null, categoryParent = "") => {
    setEditing(category);
    setName(category === null ? "" : categoryLabel(locale, category));
    setParent(categoryParent);
    setMessage("");
    nameRef.current?.focus();
    nameRef.current?.scrollIntoView?.({ block: "nearest" });
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const label = name.trim();
    // Add stays available; with no name it only leads to the name box.
    if (label === "") {
      nameRef.current?.focus();
      return;
    }
    if (!isFreeName(account, locale, label, editing)) {
      setMessage(t.unique);
      return;
    }
    const stored = typedName(locale, label, editing);
    const change: CategoryChange =
      editing === null
        ? { type: "add", name: stored, parent }
        : { type: "rename", name: editing, nextName: stored, parent };
    try {
      onChange(change);
    } catch {
      setMessage(t.unique);
      return;
    }
    startEditing(null);
  };

  const remove = (category: string) => {
    if (!ask(t.removeQuestion(category))) return;
    try {
      onChange({ type: "remove", name: category });
    } catch {
      setMessage(t.removeFailed);
      return;
    }
    if (editing === category) startEditing(null);
  };

  const row = (category: string, categoryParent: string) => {
    const label = categoryLabel(locale, category);
    return (
      <li
        key={category}
        className={categoryParent ? "desktop-category is-child" : "desktop-category"}
      >
        <span className="desktop-category-name">{label}</span>
        <PressButton
          className="desktop-category-action"
          aria-label={`${t.edit}: ${label}`}
          title={t.edit}
          onClick={() => startEditing(category, categoryParent)}
        >
          <Pencil size={15} aria-hidden="true" />
        </PressButton>
        <PressButton
          className="desktop-category-action"
          aria-label={`${t.remove}: ${label}`}
          title={t.remove}
          onClick={() => remove(category)}
        >
          <Trash2 size={15} aria-hidden="true" />
        </PressButton>
      </li>
    );
  };

  return (
    <section className="settings-section desktop-categories" aria-labelledby={`${nameId}-heading`}>
      <h2 id={`${nameId}-heading`}>{t.heading}</h2>
      <ul className="desktop-category-list">
        {tree.flatMap((main) => [
          row(main.name, ""),
          ...main.children.map((child) => row(child, main.name)),
        ])}
      </ul>
      <form className="desktop-category-form" onSubmit={submit}>
        <label htmlFor={nameId}>{editing === null ? t.newCategory : t.edit}</label>
        <input
          ref={nameRef}
          id={nameId}
          type="text"
          maxLength={NAME_MAX}
          value={name}
          onChange={(event) => setName(event.target.value)}
        />
        <label htmlFor={parentId}>{t.parent}</label>
        <select
          id={parentId}
          value={parent}
          disabled={isParent}
          onChange={(event) => setParent(event.target.value)}
        >
          <option value="">{t.main}</option>
          {tree
            .filter((main) => main.name !== editing)
            .map((main) => (
              <option key={main.name} value={main.name}>
                {categoryLabel(locale, main.name)}
              </option>
            ))}
        </select>
        <PressButton type="submit" className="button-primary">
          <Plus size={15} aria-hidden="true" />
          {editing === null ? t.add : t.save}
        </PressButton>
        {editing !== null && (
          <PressButton onClick={() => startEditing(null)}>{t.cancel}</PressButton>
        )}
      </form>
      <p className="desktop-category-message" role="alert">
        {message}
      </p>
    </section>
  );
}
