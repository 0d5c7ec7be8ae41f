#pragma once

#include "unloaders/registrar/CustomReestrDocUnloader.h"

#include <QString>

struct TOrder62FileVersion;

// The converter of an order 62's owner list and its file
// REGISTER_OF_SHAREHOLDERS of version "1.0" (order type 146); the later
// versions change only the version they write and read. The body is the
// document's ol_order62 row with its register lists and shareholders, keyed by
// the document id. The file is written piece by piece from the owner list and
// read as a stream into the owner-list tables, so that neither holds more than
// one shareholder's text.
class TORDER62v1Unloader : public TCustomReestrDocUnloader
{
public:
    explicit TORDER62v1Unloader(const TUnloaderRegistration& registration);

    // Writes the owner list to "<file>~" (empty elements left out as it goes)
    // and moves it over the file once whole; the "~" file is gone afterwards,
    // whether the unload worked or not. forPrint changes nothing here.
    void UnloadToFile(int docId, const QString& fileName, bool forPrint) override;

    // The name of the PARTAD dictionary version of the unloader's format
    // version: "3" FCDR_13_01, "2" FCDR_12_02, any other FRD_11_01.
    QString GetPartadVersion() const;

protected:
    // Remembers the file; the body row is the reader's to insert, once the
    // header and the tail of the file are known.
    void BeginLoad(const QString& fileName) override;
    // Reads the file into the document's owner-list rows (the currency of the
    // first currency requisites becoming the document's; a file without one
    // leaves it as it was), then makes the owner list's rests of the balances
    // read, by statements over the stored rows.
    void LoadBody() override;
    // Writes the owner list to the temporary file of the running unload.
    void SaveBody() override;

    // The format version the unloader writes.
    const TOrder62FileVersion& FileVersion() const;

    QString FFileName;
    QString FTempFileName;
};

class TORDER62v2Unloader : public TORDER62v1Unloader
{
public:
    explicit TORDER62v2Unloader(const TUnloaderRegistration& registration);
};

// Version 3 also writes the printable XML of the owner list (forPrint).
class TORDER62v3Unloader : public TORDER62v1Unloader
{
public:
    explicit TORDER62v3Unloader(const TUnloaderRegistration& registration);

    // The printable XML when forPrint, else the exchange file.
    void UnloadToFile(int docId, const QString& fileName, bool forPrint) override;
    // The document's owner list read whole through the object model and
    // written as the printable XML (Order62Structure.h); nothing for a
    // document without an owner list.
    void WritePrintXml(int docId, const QString& fileName);
};
