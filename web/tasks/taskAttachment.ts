// A photo or voice note kept with a task or one of its check-ins.
export interface TaskAttachment {
  id: string;
  kind: "photo" | "voice";
  relativePath: string;
  fileName: string;
  mimeType: string;
  byteSize: number;
  createdAt: string;
  [member: string]: unknown;
}
