// The icon of each editor section, shown in its heading and on its chip.
import {
  AlarmClock,
  Gauge,
  ListChecks,
  MapPin,
  NotebookPen,
  Paperclip,
  Repeat,
  SlidersHorizontal,
  Tag,
  Target,
  type LucideIcon,
} from "lucide-react";
import type { EditorSection } from "./editorSections";

export const SECTION_ICONS: Record<EditorSection, LucideIcon> = {
  time: AlarmClock,
  repeat: Repeat,
  category: Tag,
  checklist: ListChecks,
  goal: Target,
  location: MapPin,
  note: NotebookPen,
  effort: Gauge,
  more: SlidersHorizontal,
  attachments: Paperclip,
};
