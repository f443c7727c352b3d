/*
 * Lumitag: RFID labels of library items and RFID user cards (ISO/IEC 15693 tags) through one
 * USB HF reader.
 *
 * Conventions
 * -----------
 * - Every export runs to its end on the caller's thread. The library starts no threads and
 *   takes no locks: call it from one thread at a time.
 * - Most exports return a status: 0 for success, a negative code for a failure. A few return a
 *   count, a flag, a tag's reader status or a raw reader code instead; each says so below.
 *   After a failure, BibResult() gives a readable text of it (from error.ini beside the host
 *   executable) and resets the stored status.
 * - Texts handed back (through a char** argument, BibResult) point into one buffer inside the
 *   library. The library owns it; it stays valid until the next call into the library.
 *   Copy what you need to keep. A getter (BibGetTransponderUID too) given a null char** returns
 *   its status as usual and hands nothing back.
 * - Texts handed in are zero-terminated 8-bit texts; the library never keeps the pointer.
 * - `trp` is the index of a tag in the table of the last BibInventory(), 0-based.
 * - The exports marked "unsupported" take their argument words, read none of them and return
 *   -99.
 * - No C++ exception ever leaves the library.
 */
#ifndef LUMITAG_H
#define LUMITAG_H

#ifdef __cplusplus
extern "C" {
#endif

/* The calling convention of every export: stdcall on 32-bit Windows, the default elsewhere. */
#if defined(_WIN32) && !defined(_WIN64)
#define LUMITAG_CALL __stdcall
#else
#define LUMITAG_CALL
#endif

/* Symbol visibility: the Windows build names its exports in a module-definition file. */
#if defined(_WIN32)
#define LUMITAG_API
#elif defined(LUMITAG_BUILDING)
#define LUMITAG_API __attribute__((visibility("default")))
#else
#define LUMITAG_API
#endif

/* ---- Library frame ---------------------------------------------------------------------- */

/* Entry routine: reason 1 attaches the library to the process, 0 detaches it. Returns 1. */
LUMITAG_API int LUMITAG_CALL DllMain(void* module, unsigned long reason, void* reserved);
/* Text of the last failure (or what the last export left); resets the stored status. */
LUMITAG_API const char* LUMITAG_CALL BibResult(void);
/* "1.14"; a constant text, never freed. */
LUMITAG_API const char* LUMITAG_CALL BibVersion(void);
LUMITAG_API void LUMITAG_CALL BibAcquire(void);
LUMITAG_API void LUMITAG_CALL BibRelease(void);
/* Accepts any argument and returns 0. */
LUMITAG_API int LUMITAG_CALL BibSelectReader(int reader);
/* The data model in force: 0 until BibOpenReader has read the configuration. */
LUMITAG_API int LUMITAG_CALL LtGetDataModel(void);

/* ---- Reader connection, inventory, memory blocks ---------------------------------------- */

LUMITAG_API int LUMITAG_CALL BibOpenReader(void);
LUMITAG_API int LUMITAG_CALL BibCloseReader(void);
/* 1 while a reader connection is open, else 0. Exported on Windows as _getReaderIsConnected@0. */
LUMITAG_API unsigned char LUMITAG_CALL getReaderIsConnected(void);
LUMITAG_API int LUMITAG_CALL BibSwitchOffRF(void);
/* Returns the number of tags found (0 to 32), or a negative status. */
LUMITAG_API int LUMITAG_CALL BibInventory(void);
LUMITAG_API int LUMITAG_CALL BibReadUsedPages(int trp);
/* -1 when WriteAttempts is below 1; a raw reader code when every attempt failed; -9, with
   nothing sent, while the record holds no successful BibReadUsedPages of its tag. */
LUMITAG_API int LUMITAG_CALL BibWriteChangedPages(int trp);
LUMITAG_API int LUMITAG_CALL BibGetTransponderUID(int trp, char** uid);
/* Writes the tag's memory image into the log. */
LUMITAG_API void LUMITAG_CALL LtDumpTrp(int trp);

/* ---- Tag commands: AFI, EAS, passwords, destroy ----------------------------------------- */

/* Both return the tag's reader status (0 or above) or a negative status. */
LUMITAG_API int LUMITAG_CALL BibGetAFI(int trp, unsigned char* afi);
LUMITAG_API int LUMITAG_CALL BibSetAFI(int trp, int afi);
LUMITAG_API int LUMITAG_CALL BibSetEAS(int trp);
LUMITAG_API int LUMITAG_CALL BibResetEAS(int trp);
/* 0: the tag answered (EAS set), 1: silence (EAS not set); anything else is the raw result. */
LUMITAG_API int LUMITAG_CALL BibEASAlarm(int trp);
/* 1: EAS set, 0: not set, or a negative status. */
LUMITAG_API int LUMITAG_CALL BibGetEAS(int trp);
LUMITAG_API int LUMITAG_CALL PasswordProtectEAS(int trp);
LUMITAG_API int LUMITAG_CALL PasswordProtectAFI(int trp);
LUMITAG_API int LUMITAG_CALL BibGetRandomNumber(int trp);
/* Passwords are texts of at most 4 characters; a longer one gives -31 and a null pointer -31
   too, with nothing sent. */
LUMITAG_API int LUMITAG_CALL BibSetPassword(int trp, const char* password);
LUMITAG_API int LUMITAG_CALL BibWritePassword(int trp, const char* password);
/* Exported on Windows as _BibSetPasswordDestroy@8; an empty text presents the configured
   destroy password. */
LUMITAG_API int LUMITAG_CALL BibSetPasswordDestroy(int trp, const char* password);
/* Exported on Windows as _BibDestroyChip@4; a non-zero result is the raw reader result. */
LUMITAG_API int LUMITAG_CALL BibDestroyChip(int trp);
/* An empty (or null) password sends the EAS command alone; a password is presented first. */
LUMITAG_API int LUMITAG_CALL LtSetEAS(int trp, const char* password);
LUMITAG_API int LUMITAG_CALL LtResetEAS(int trp, const char* password);
/* target: 0 protect the EAS, 1 the AFI, 2 both. */
LUMITAG_API int LUMITAG_CALL LtSetPassword(int trp, const char* password, int target);
LUMITAG_API int LUMITAG_CALL LtChangePassword(int trp, const char* oldPassword,
                                              const char* newPassword, int target);
LUMITAG_API int LUMITAG_CALL LtSetPasswordEAS(int trp, const char* password);
LUMITAG_API int LUMITAG_CALL LtChangePasswordEAS(int trp, const char* oldPassword,
                                                 const char* newPassword);
/* An empty (or null) password presents the configured destroy password. Like BibDestroyChip, a
   non-zero result of the destroy step is returned unchanged: a positive reader status or a
   negative kit code. */
LUMITAG_API int LUMITAG_CALL LtDestroyChip(int trp, const char* password);

/* ---- Library data ----------------------------------------------------------------------- */

/* The field exports read and change the tag's memory image only, under the data model of
   [DefaultDataModel] IsoItemLabel; BibWriteChangedPages writes it to the tag. A setter changes
   the image whole or not at all: a value too long or out of range gives -15 (-13 for the
   parts), and nothing changes. Under data models 60 and 160 the getters of the fixed fields
   give -10 when the stored CRC does not match; the setters of the fixed fields and the two
   initialisers store a fresh CRC, while BibSetItemType and the application-data setters leave
   it as it is (those bytes lie outside what it covers). */

LUMITAG_API int LUMITAG_CALL BibGetItemID(int trp, char** id);
LUMITAG_API int LUMITAG_CALL BibSetItemID(int trp, const char* id);
LUMITAG_API int LUMITAG_CALL BibGetLibraryCountryID(int trp, char** country);
LUMITAG_API int LUMITAG_CALL BibSetLibraryCountryID(int trp, const char* country);
LUMITAG_API int LUMITAG_CALL BibGetLibraryInstitutionID(int trp, char** institution);
LUMITAG_API int LUMITAG_CALL BibSetLibraryInstitutionID(int trp, const char* institution);
/* 1: checked out, 0: checked in, or a negative status. Both act on the tag's AFI at once. */
LUMITAG_API int LUMITAG_CALL BibGetItemCheckedOut(int trp);
LUMITAG_API int LUMITAG_CALL BibSetItemCheckedOut(int trp, int checkedOut);
/* 1: allowed, 0: not allowed, or a negative status. Under data model 134, which has no such
   field, the setter changes nothing and returns 0. */
LUMITAG_API int LUMITAG_CALL BibGetItemCheckOutAllowed(int trp);
LUMITAG_API int LUMITAG_CALL BibSetItemCheckOutAllowed(int trp, int allowed);
LUMITAG_API int LUMITAG_CALL BibGetIsUserCard(int trp);
LUMITAG_API int LUMITAG_CALL BibGetIsItemLabel(int trp);
LUMITAG_API int LUMITAG_CALL BibGetItemType(int trp);
LUMITAG_API int LUMITAG_CALL BibSetItemType(int trp, int type);
/* Under data models 60, 134 and 160 a stored 1 of 1 (a single item) reads as 0 and 0; each
   part setter stores its own value and keeps the other as stored. Under data model 170 a part
   setter keeps the other value as it reads. */
LUMITAG_API int LUMITAG_CALL BibGetItemPartsInPackage(int trp);
LUMITAG_API int LUMITAG_CALL BibSetItemPartsInPackage(int trp, int parts);
LUMITAG_API int LUMITAG_CALL BibGetItemPartOfPackage(int trp);
LUMITAG_API int LUMITAG_CALL BibSetItemPartOfPackage(int trp, int ordinal);
/* Clears the image to a fresh item label and checks the item in at the tag (its AFI): -9 or
   -11 when the tag refuses, with the image unchanged. */
LUMITAG_API int LUMITAG_CALL BibInitItemLabel(int trp);
LUMITAG_API int LUMITAG_CALL BibInitUserCard(int trp);
/* Application data 1 to 5: free texts in the tag's memory image (written to the tag with
   BibWriteChangedPages); no reader connection needed. -14 for a trp outside the tag table, -15
   for a null text, -34 when the texts no longer fit the 78-byte extension area (nothing
   changed), -99 from the setters under data model 170. */
LUMITAG_API int LUMITAG_CALL BibGetApplicationData1(int trp, char** data);
LUMITAG_API int LUMITAG_CALL BibSetApplicationData1(int trp, const char* data);
LUMITAG_API int LUMITAG_CALL BibGetApplicationData2(int trp, char** data);
LUMITAG_API int LUMITAG_CALL BibSetApplicationData2(int trp, const char* data);
LUMITAG_API int LUMITAG_CALL BibGetApplicationData3(int trp, char** data);
LUMITAG_API int LUMITAG_CALL BibSetApplicationData3(int trp, const char* data);
LUMITAG_API int LUMITAG_CALL BibGetApplicationData4(int trp, char** data);
LUMITAG_API int LUMITAG_CALL BibSetApplicationData4(int trp, const char* data);
LUMITAG_API int LUMITAG_CALL BibGetApplicationData5(int trp, char** data);
LUMITAG_API int LUMITAG_CALL BibSetApplicationData5(int trp, const char* data);

/* ---- Unsupported: each returns -99 and reads none of its arguments ---------------------- */

LUMITAG_API int LUMITAG_CALL BibGetApplicationData0(int, int);
LUMITAG_API int LUMITAG_CALL BibSetApplicationData0(int, int);
LUMITAG_API int LUMITAG_CALL BibGetApplicationData6(int, int);
LUMITAG_API int LUMITAG_CALL BibSetApplicationData6(int, int);
LUMITAG_API int LUMITAG_CALL BibGetApplicationData7(int, int);
LUMITAG_API int LUMITAG_CALL BibSetApplicationData7(int, int);
LUMITAG_API int LUMITAG_CALL BibSetReaderConfigBlock(int, int, int);
LUMITAG_API int LUMITAG_CALL BibConvertDataModel(void);
LUMITAG_API int LUMITAG_CALL BibReaderButtonPressed(void);
LUMITAG_API int LUMITAG_CALL BibSetLedStatus(int);
LUMITAG_API int LUMITAG_CALL BibGetReaderFirmwareVersion(void);
LUMITAG_API int LUMITAG_CALL BibGetReaderConfig(void);
LUMITAG_API int LUMITAG_CALL BibSetReaderConfig(void);
LUMITAG_API int LUMITAG_CALL BibGetReaderConfigBlock(int, int, int);
LUMITAG_API int LUMITAG_CALL BibEraseTransponder(void);
LUMITAG_API int LUMITAG_CALL BibSaveChipToFile(void);
LUMITAG_API int LUMITAG_CALL BibRestoreChipFromFile(void);
LUMITAG_API int LUMITAG_CALL BibSetDefaultUserCardDataModel(void);
LUMITAG_API int LUMITAG_CALL BibSetDefaultItemLabelDataModel(void);
LUMITAG_API int LUMITAG_CALL BibTrkSetStartPage(void);
LUMITAG_API int LUMITAG_CALL BibTrkSetPageCount(void);
LUMITAG_API int LUMITAG_CALL BibTrkGetData(void);
LUMITAG_API int LUMITAG_CALL BibTrkGetDateTimeStamp(void);
LUMITAG_API int LUMITAG_CALL BibTrkGetTimeStamp(void);
LUMITAG_API int LUMITAG_CALL BibSetUserExpirationDate(int, int);
LUMITAG_API int LUMITAG_CALL BibGetUserExpirationDate(int, int);
LUMITAG_API int LUMITAG_CALL BibSetUserPIN(int, int);
LUMITAG_API int LUMITAG_CALL BibCheckUserPIN(int, int);
LUMITAG_API int LUMITAG_CALL BibSetUserLanguage(int, int);
LUMITAG_API int LUMITAG_CALL BibGetUserLanguage(int, int);
LUMITAG_API int LUMITAG_CALL BibSetUserSalutation(int, int);
LUMITAG_API int LUMITAG_CALL BibGetUserSalutation(int, int);
LUMITAG_API int LUMITAG_CALL BibGetUserID(int, int);
LUMITAG_API int LUMITAG_CALL BibSetUserID(int, int);
LUMITAG_API int LUMITAG_CALL BibGetUserGroupID(int, int);
LUMITAG_API int LUMITAG_CALL BibSetUserGroupID(int, int);
LUMITAG_API int LUMITAG_CALL BibGetUserFirstName(int, int);
LUMITAG_API int LUMITAG_CALL BibSetUserFirstName(int, int);
LUMITAG_API int LUMITAG_CALL BibGetUserLastName(int, int);
LUMITAG_API int LUMITAG_CALL BibSetUserLastName(int, int);
LUMITAG_API int LUMITAG_CALL BibGetItemCheckOutDate(int, int);
LUMITAG_API int LUMITAG_CALL BibSetItemCheckOutDate(int, int);
LUMITAG_API int LUMITAG_CALL BibGetItemBorrowerID(int, int);
LUMITAG_API int LUMITAG_CALL BibSetItemBorrowerID(int, int);
LUMITAG_API int LUMITAG_CALL BibGetItemOnHold(int);
LUMITAG_API int LUMITAG_CALL BibSetItemOnHold(int, int);
LUMITAG_API int LUMITAG_CALL BibSetIniFile(int);
LUMITAG_API int LUMITAG_CALL BibGetTransponderType(int);
LUMITAG_API int LUMITAG_CALL BibGetDataModelID(int);
LUMITAG_API int LUMITAG_CALL BibGetDataModelVersion(int);
LUMITAG_API int LUMITAG_CALL BibGetLibraryBranchID(int, int);
LUMITAG_API int LUMITAG_CALL BibSetLibraryBranchID(int, int);
LUMITAG_API int LUMITAG_CALL BibGetLibraryDepartmentID(int, int);
LUMITAG_API int LUMITAG_CALL BibSetLibraryDepartmentID(int, int);
LUMITAG_API int LUMITAG_CALL BibGetItemISBN(int, int);
LUMITAG_API int LUMITAG_CALL BibSetItemISBN(int, int);
LUMITAG_API int LUMITAG_CALL BibGetItemTitle(int, int);
LUMITAG_API int LUMITAG_CALL BibSetItemTitle(int, int);
LUMITAG_API int LUMITAG_CALL BibGetItemAuthor(int, int);
LUMITAG_API int LUMITAG_CALL BibSetItemAuthor(int, int);
LUMITAG_API int LUMITAG_CALL BibGetItemSignature(int, int);
LUMITAG_API int LUMITAG_CALL BibSetItemSignature(int, int);
LUMITAG_API int LUMITAG_CALL BibGetItemLocation(int, int);
LUMITAG_API int LUMITAG_CALL BibSetItemLocation(int, int);
LUMITAG_API int LUMITAG_CALL BibWriteChangedPagesAndPrint(void);
LUMITAG_API int LUMITAG_CALL BibInventoryRaw(void);
LUMITAG_API int LUMITAG_CALL BibOpenReaderMulti(int);
LUMITAG_API int LUMITAG_CALL BibGetPeopleCounter(int);
LUMITAG_API int LUMITAG_CALL BibResetPeopleCounter(int);
LUMITAG_API int LUMITAG_CALL BibInventoryStatic(int);

#ifdef __cplusplus
}
#endif

#endif /* LUMITAG_H */
