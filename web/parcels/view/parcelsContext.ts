// The frame's parcel controller, for the parcels page and the navigation's count.
import { createContext, useContext } from "react";
import type { ParcelController } from "../ledger/parcelController";

export const ParcelsContext = createContext<ParcelController | null>(null);

export function useParcelController(): ParcelController | null {
  return useContext(ParcelsContext);
}
