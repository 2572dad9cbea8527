// One photo of a wish or diary entry: from its cloud address, an address signed for its
// storage path, or its bytes kept on this computer; the file name when none can be shown.
import { useEffect, useState } from "react";
import { localAttachmentStore } from "../../attachments/localAttachmentStore";
import type { PhotoRef } from "./photoRefs";
import { localPhotoParts, type PhotoAttachments } from "./photoStore";

export interface PhotoImageProps {
  photo: PhotoRef;
  size: number;
  /** Signs the storage path; absent without a signed-in cloud client. */
  sign?: (path: string) => Promise<string>;
  attachments?: Pick<PhotoAttachments, "readLocalAttachment">;
}

export function PhotoImage({ photo, size, sign, attachments }: PhotoImageProps) {
  const [source, setSource] = useState<string | null>(photo.remoteUri ?? null);
  const { remoteUri, storagePath, localUri } = photo;
  const store = attachments ?? localAttachmentStore;

  useEffect(() => {
    if (remoteUri) {
      setSource(remoteUri);
      return;
    }
    let live = true;
    let objectUrl: string | null = null;
    setSource(null);
    void (async () => {
      if (storagePath && sign) {
        try {
          const signed = await sign(storagePath);
          if (live) setSource(signed);
          return;
        } catch {
          // Falls back to the copy on this computer.
        }
      }
      const local = localPhotoParts(localUri);
      if (!local) return;
      try {
        const blob = await store.readLocalAttachment(local.owner, local.folder, local.id);
        if (!live) return;
        objectUrl = URL.createObjectURL(blob);
        setSource(objectUrl);
      } catch {
        // The file name stays in place of the image.
      }
    })();
    return () => {
      live = false;
      if (objectUrl) URL.revokeObjectURL(objectUrl);
    };
  }, [remoteUri, storagePath, localUri, sign, store]);

  return source ? (
    <img src={source} alt={photo.fileName} width={size} height={size} />
  ) : (
    <span className="cloud-muted">{photo.fileName}</span>
  );
}
